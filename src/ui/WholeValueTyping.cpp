#include "ui/WholeValueTyping.h"

#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace korvane {
namespace {

class WholeValueTyping final : public QObject {
public:
    explicit WholeValueTyping(QDateTimeEdit& picker) : QObject(&picker), m_Picker(picker) {}

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut || event->type() == QEvent::MouseButtonPress)
            m_Typing = false;
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto& key = static_cast<const QKeyEvent&>(*event);
        QLineEdit& edit = *m_Picker.findChild<QLineEdit*>();
        const bool wholeSelected = !edit.text().isEmpty() && edit.selectedText() == edit.text();
        if (Typed(key) && (m_Typing || wholeSelected)) {
            // Once typing, the picker's own selection of a section no longer counts.
            if (!m_Typing)
                m_Text.clear();
            m_Typing = true;
            Show(m_Text + key.text());
            return true;
        }
        if (m_Typing && key.key() == Qt::Key_Backspace) {
            Show(m_Text.chopped(std::min<qsizetype>(1, m_Text.size())));
            return true;
        }
        m_Typing = false;
        return false;
    }

private:
    static bool Typed(const QKeyEvent& key)
    {
        return !key.text().isEmpty() && key.text().front().isPrint()
               && !(key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    }

    // Set as the editor's text, not typed into it: its validator would refuse
    // a part of a value. The picker judges every change of the text itself.
    void Show(const QString& text)
    {
        m_Text = text;
        m_Picker.findChild<QLineEdit*>()->setText(text);
    }

    QDateTimeEdit& m_Picker;
    QString m_Text;
    bool m_Typing = false;
};

} // namespace

void AcceptWholeTypedValues(QDateTimeEdit& picker)
{
    picker.installEventFilter(new WholeValueTyping(picker));
}

} // namespace korvane
