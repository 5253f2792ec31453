// The notification-area icon: the window minimized is only this icon, which
// tells how many lines record and brings the window back.
#include "ui/Main.h"

#include "ui/Pictures.h"
#include "ui/RowState.h"
#include "ui_Main.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace korvane {
namespace {

QString TrayTip(int lines)
{
    // No recording line gets its own wording; one line takes the singular, and every other count
    // fills %1 of the plural text.
    if (lines == 0)
        return QStringLiteral("Korvane: no line recording");
    return lines == 1 ? QStringLiteral("Korvane: 1 line recording")
                      : QStringLiteral("Korvane: %1 lines recording").arg(lines);
}

} // namespace

void TMainForm::SetUpTray()
{
    // Action picture 6 is the Properties picture, which also serves as the notification-area icon.
    m_TrayIcon = new QSystemTrayIcon(ActionPicture(6), this);
    auto* menu = new QMenu(this);
    connect(menu->addAction(QStringLiteral("&Restore")), &QAction::triggered, this, &TMainForm::RestoreFromTray);
    menu->addAction(ui->aFileExit);
    m_TrayIcon->setContextMenu(menu);
    connect(m_TrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            RestoreFromTray();
    });
    // Sets the first tool tip before the icon shows, by the same call the window's tick makes.
    TickTray();
    // Without a notification area the icon is still made and kept up to date, but never shown.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_TrayIcon->show();
}

void TMainForm::TickTray()
{
    const int lines = RecordingLineCount(Events());
    // Runs on every tick; the tool tip is reset only when the count of recording lines has changed
    // since the last call.
    if (lines == m_TrayLines)
        return;
    m_TrayLines = lines;
    m_TrayIcon->setToolTip(TrayTip(lines));
}

} // namespace korvane
