// The window beside a running korvaned: the service owns logger.ini, the
// window shows the service's schedule, evaluated live, and hands every change
// to it through data.sch at once.
#include "ui/Main.h"

#include "options/Options.h"
#include "platform/NamedMutex.h"
#include "service/ServiceStatus.h"
#include "ui_Main.h"

#include <QLabel>

namespace korvane {

void TMainForm::LookForService()
{
    const ServiceSighting service = korvane::LookForService(kDefaultStatusFile);
    if (!service.running)
        return;
    m_BesideService = true;
    if (service.status)
        m_ServiceSchFile = service.status->schedule;
    m_ServiceLabel = new QLabel(this);
    ui->StatusBar->addWidget(m_ServiceLabel);
    ShowServiceState(service.pid);
}

void TMainForm::WatchService()
{
    if (!m_BesideService)
        return;
    // Only the lock is asked: once a second, nothing is read.
    if (const std::optional<long> owner = NamedMutex::Owner(kServiceMutexName))
        ShowServiceState(*owner);
    else
        m_ServiceLabel->setText(QStringLiteral("korvaned has stopped: no line is switched until it runs again"));
}

void TMainForm::ShowServiceState(long pid)
{
    m_ServiceLabel->setText(pid != 0 ? QStringLiteral("Scheduled by korvaned, pid %1").arg(pid)
                                     : QStringLiteral("Scheduled by korvaned"));
}

const std::string& TMainForm::SchFile() const
{
    return m_ServiceSchFile.empty() ? g_Options.m_SchFile : m_ServiceSchFile;
}

ServiceSave::~ServiceSave()
{
    if (m_Form.m_BesideService && m_Form.m_Modified && m_Form.SaveSchEvents(true))
        m_Form.m_Modified = false;
}

} // namespace korvane
