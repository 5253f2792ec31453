#pragma once

#include "schedule/SchEvent.h"

#include <QDialog>

#include <memory>


namespace Ui {
class TPropForm;
}

namespace korvane {

// The modal "Event Properties" dialog. It edits either the live event of a
// list row or a new event that it creates from the line table and owns until
// a successful OK hands it over; every other close destroys that new event.
// The controls are copied back into the record only by OK, which stops at
// the first field that does not convert and keeps the dialog open.
class TPropForm : public QDialog {
    Q_OBJECT

public:
    // `event` null: a new event built from the first `lineCount` of `lines`.
    TPropForm(QWidget* owner, TSchEvent* event, const tIniLine* lines, int lineCount);
    ~TPropForm() override;

    // After the dialog closed: the written event after OK; the edited event
    // after Cancel on an existing one; null after Cancel on a new one. The
    // caller owns a new event it receives after OK.
    TSchEvent* GetEvent() const { return m_Event; }

    // Every close, whatever caused it, passes here.
    void done(int result) override;

private:
    void FormCreate();
    void FormCloseQuery();
    void aOkExecute();
    void StoreEvent();
    // The schedule and stop fields of the record, from StoreEvent's step on
    // the daily period.
    void StoreSchedule(TSchEvent& event) const;
    void ConnectScheduleNote();
    // The note under the schedule, for the event that OK would make now.
    void UpdateScheduleNote();
    void ComboBoxScheduleEventChange();
    void ComboBoxLineChange();
    void CheckBoxEndDateClick();
    void StopMode();

    std::unique_ptr<Ui::TPropForm> m_Ui;
    TSchEvent* m_Event;
    bool m_OwnsEvent;
};

} // namespace korvane
