#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QFileDialog;
class QLineEdit;

namespace Ui {
class TFOptions;
}

namespace korvane {

// The modal "Options" dialog: the paths of logger.ini and of the schedule
// file. It fills its edits from g_Options and writes them back only at OK;
// what a changed path means for the lines and events is the caller's task.
class TFOptions : public QDialog {
    Q_OBJECT

public:
    explicit TFOptions(QWidget* owner);
    ~TFOptions() override;

protected:
    // Shows the configured file dialog modally; true when the user confirmed
    // a file. Tests replace it to script the choice.
    virtual bool RunFileDialog(QFileDialog& dialog);

private:
    void FormCreate();
    void aOkExecute();
    void aBrowseIniExecute();
    void aBrowseSchExecute();
    void aDefIniExecute();
    void aDefSchExecute();
    void Browse(QLineEdit& edit, bool fileMustExist);

    std::unique_ptr<Ui::TFOptions> m_Ui;
    QString m_ShownIniFile; // what FormCreate showed, to tell a changed edit
    QString m_ShownSchFile;
};

} // namespace korvane
