/*
 * Loads the program's icons from the Qt resource file, by action number, by row state, or as the
 * overlap mark. Each icon is built from a 16-pixel and a 32-pixel PNG under :/pictures/, and Qt
 * picks whichever size fits. The resources are registered once, on the first load.
 */
#include "ui/Pictures.h"

#include "platform/Error.h"

// The pictures live in a static library, where nothing would pull them in.
static void InitPictures()
{
    Q_INIT_RESOURCE(pictures);
}

namespace korvane {
namespace {

QIcon Load(const QString& name)
{
    // The function-local static runs InitPictures exactly once, on the first icon load, before any
    // resource path is read.
    [[maybe_unused]] static const bool initialised = (InitPictures(), true);
    QIcon icon;
    icon.addFile(QStringLiteral(":/pictures/") + name + QStringLiteral("-16.png"), QSize(16, 16));
    icon.addFile(QStringLiteral(":/pictures/") + name + QStringLiteral("-32.png"), QSize(32, 32));
    return icon;
}

} // namespace

QIcon ActionPicture(int number)
{
    switch (number) {
    case 0:
        return Load(QStringLiteral("exit"));
    case 2:
        return Load(QStringLiteral("views"));
    case 4:
        return Load(QStringLiteral("delete"));
    case 6:
        return Load(QStringLiteral("properties"));
    case 8:
        return Load(QStringLiteral("new"));
    }
    // Any number without a case, odd numbers among them, reaches this failure.
    AssertionFailed("number names an action picture");
}

QIcon RowPicture(RowState state)
{
    switch (state) {
    case RowState::Idle:
        return Load(QStringLiteral("event"));
    case RowState::RecordingVox:
        return Load(QStringLiteral("event-vox"));
    case RowState::RecordingContinuous:
        return Load(QStringLiteral("event-continuous"));
    case RowState::Never:
        return Load(QStringLiteral("event-never"));
    case RowState::Damaged:
        return Load(QStringLiteral("event-damaged"));
    }
    AssertionFailed("state names a row picture");
}

QIcon OverlapPicture()
{
    return Load(QStringLiteral("event-overlap"));
}

} // namespace korvane
