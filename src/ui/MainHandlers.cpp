#include "ui/Main.h"

#include <QTimer>

namespace korvane {

HandlerScope::HandlerScope(TMainForm& form) : m_Form(form)
{
    ++m_Form.m_Running;
}

HandlerScope::~HandlerScope()
{
    if (--m_Form.m_Running == 0 && !m_Form.m_Queued.empty())
        QTimer::singleShot(0, &m_Form, &TMainForm::RunQueued);
}

bool TMainForm::QueueWhileBusy(void (TMainForm::*handler)())
{
    if (m_Running == 0)
        return false;
    Queue([this, handler] { (this->*handler)(); });
    return true;
}

void TMainForm::Queue(std::function<void()> request)
{
    m_Queued.push_back(std::move(request));
}

void TMainForm::RunQueued()
{
    // The call may come inside the event loop of a handler that started
    // meanwhile: the end of that handler starts the queue again.
    if (m_Running > 0 || m_Closed || m_Queued.empty())
        return;
    const std::function<void()> request = std::move(m_Queued.front());
    m_Queued.pop_front();
    request();
    if (m_Running == 0 && !m_Closed && !m_Queued.empty())
        QTimer::singleShot(0, this, &TMainForm::RunQueued);
}

} // namespace korvane
