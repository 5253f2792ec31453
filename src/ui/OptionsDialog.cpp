#include "ui/OptionsDialog.h"

#include "ui_OptionsDialog.h"

#include "options/Options.h"
#include "prompter/Prompter.h"
#include "platform/StandardDirs.h"
#include "ui/QtPrompter.h"

#include <QFileDialog>

namespace korvane {
namespace {

// The file dialog of both Browse buttons. The folder of the chosen path must
// exist, and for logger.ini the file itself; a name that fails stays in the
// dialog with a message, as the user would expect from an open dialog.
class TOpenDialog final : public QFileDialog {
public:
    TOpenDialog(QWidget* parent, bool fileMustExist) : QFileDialog(parent), m_FileMustExist(fileMustExist)
    {
        setOption(QFileDialog::DontUseNativeDialog); // the checks below run in accept()
        setAcceptMode(QFileDialog::AcceptOpen);
        setFileMode(fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        setOption(QFileDialog::HideNameFilterDetails);
        setNameFilters(QtNameFilters("Any file (*.*)|*.*"));
    }

    void accept() override
    {
        const QStringList files = selectedFiles();
        const QFileInfo chosen(files.value(0));
        if (!files.isEmpty() && !chosen.isDir()) {
            if (!chosen.absoluteDir().exists()) {
                ShowErrorBox("the folder of '" + chosen.filePath().toStdString() + "' does not exist");
                return;
            }
            if (m_FileMustExist && !chosen.isFile()) {
                ShowErrorBox("the file '" + chosen.filePath().toStdString() + "' does not exist");
                return;
            }
        }
        QFileDialog::accept();
    }

private:
    const bool m_FileMustExist;
};

} // namespace

TFOptions::TFOptions(QWidget* owner) : QDialog(owner), m_Ui(std::make_unique<Ui::TFOptions>())
{
    m_Ui->setupUi(this);
    setFixedSize(size());
    connect(m_Ui->Button1, &QPushButton::clicked, this, &TFOptions::aBrowseIniExecute);
    connect(m_Ui->Button2, &QPushButton::clicked, this, &TFOptions::aDefIniExecute);
    connect(m_Ui->Button3, &QPushButton::clicked, this, &TFOptions::aBrowseSchExecute);
    connect(m_Ui->Button4, &QPushButton::clicked, this, &TFOptions::aDefSchExecute);
    connect(m_Ui->ButtonOk, &QPushButton::clicked, this, &TFOptions::aOkExecute);
    connect(m_Ui->ButtonCancel, &QPushButton::clicked, this, &TFOptions::reject);
    FormCreate();
}

TFOptions::~TFOptions() = default;

void TFOptions::FormCreate()
{
    m_ShownIniFile = QString::fromStdString(g_Options.m_IniFile);
    m_ShownSchFile = QString::fromStdString(g_Options.m_SchFile);
    m_Ui->EditIniFile->setText(m_ShownIniFile);
    m_Ui->EditSchFile->setText(m_ShownSchFile);
    m_Ui->CheckBoxTray->setChecked(g_Options.m_MinimizeToTray != 0);
}

void TFOptions::aOkExecute()
{
    // An edit that still shows its stored path keeps that path byte for byte,
    // unchecked: a default under a deep current folder may be too long for
    // data.opt, which then leaves it out, but it must not block a change of
    // the other path. A changed path is checked, both before either is
    // written: a path cut to its field would silently name another file.
    struct Path {
        QLineEdit* edit;
        const QString& shown;
        std::string value;
    };
    Path paths[] = {{m_Ui->EditIniFile, m_ShownIniFile, g_Options.m_IniFile},
                    {m_Ui->EditSchFile, m_ShownSchFile, g_Options.m_SchFile}};
    for (Path& path : paths) {
        if (path.edit->text() == path.shown)
            continue;
        path.value = path.edit->text().toStdString();
        if (!FitsPathField(path.value)) {
            ShowErrorBox(kPathTooLongMessage);
            path.edit->setFocus();
            return;
        }
    }
    g_Options.m_IniFile = paths[0].value;
    g_Options.m_SchFile = paths[1].value;
    g_Options.m_MinimizeToTray = m_Ui->CheckBoxTray->isChecked() ? 1 : 0;
    accept();
}

bool TFOptions::RunFileDialog(QFileDialog& dialog)
{
    return dialog.exec() == QDialog::Accepted;
}

void TFOptions::Browse(QLineEdit& edit, bool fileMustExist)
{
    TOpenDialog dialog(this, fileMustExist);
    const QFileInfo initial(edit.text());
    dialog.setDirectory(initial.absolutePath());
    dialog.selectFile(initial.fileName());
    if (RunFileDialog(dialog))
        edit.setText(dialog.selectedFiles().value(0));
}

void TFOptions::aBrowseIniExecute()
{
    Browse(*m_Ui->EditIniFile, true);
}

void TFOptions::aBrowseSchExecute()
{
    Browse(*m_Ui->EditSchFile, false);
}

void TFOptions::aDefIniExecute()
{
    m_Ui->EditIniFile->setText(QString::fromStdString(JoinPath(SystemConfigDirectory(), "logger.ini")));
}

void TFOptions::aDefSchExecute()
{
    m_Ui->EditSchFile->setText(QString::fromStdString(JoinPath(CurrentDirectory(), "data.sch")));
}

} // namespace korvane
