#pragma once
// The job and template file commands of the main window and the editors:
// asking to save, choosing files, swapping the one current job for a loaded
// one (and back when the load fails), the fine tune after a load, checked
// names before a write, and the main window brought in step afterwards
// (through IEditingShell). Also the small shared routines: file-name
// cleaning, the job folder, the template information boxes, the brick grid
// test, window placement and the texts of settings.
//
// A routine that returns false was cancelled or has shown its own message.
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class QWidget;
class TBrick;
class TJobSet;

// Extensions with their full stop: jobs, templates, Vuvizerod jobs.
QString JobFileExt();
QString TemplateFileExt();
QString VuvizerodJobExt();

// Trimmed, every character a file name cannot hold replaced.
QString CleanFileName(const QString& text);
// The file name without folder and without its last extension
// ("backup.qzj.old.qzj" -> "backup.qzj.old"); a name without one whole.
QString FileNameWithoutExt(const QString& path);

TJobSet* NewJobSet();
bool NewJobFromTemplate();
bool OpenJobFile(const QString& fileName);
bool LoadJobFile(const QString& fileName);
// The folder the job dialogs open in (with a trailing "/").
QString GetJobFolder();
// Forgets the remembered jobs and templates folders (tests).
// The folder of a job just named: the job dialogs open there again once
// the job is closed (the job folder that its file name sets).
void RememberJobsFolder(const QString& folder);
void ResetRememberedFolders();

bool OpenTemplate(const QString& fileName, bool fromBrowser);
bool OpenTemplateFile(const QString& fileName);
bool NewTemplate(int32_t muWidth, int32_t muHeight, const std::function<void()>& done);
bool fnTemplateSaveSuccessful();
bool TemplateSaveAs();
bool QuerySaveTemplate();
bool QuerySaveJob();
// The panel designers keep a panel job's design in a companion file beside
// the job (they register these at start-up). The writer runs whenever a job
// of design type 1 or 2 is written (Save, Save As, the save question of
// Close, Open and exit), before the job file: false (the writer has told
// the user) fails the save and leaves both files as they were. The reader
// after any job
// opened (dialog, recent list, command line); the closer when the current
// job is closed or replaced for good - not when a failed open brings the
// old job back, so that job keeps its design.
using TJobCompanionWriter = std::function<bool(TJobSet& job, const QString& jobFileName)>;
using TJobCompanionReader = std::function<void(TJobSet& job, const QString& jobFileName)>;
using TJobCompanionCloser = std::function<void()>;
void SetJobCompanionWriter(TJobCompanionWriter writer);
void SetJobCompanionReader(TJobCompanionReader reader);
void SetJobCompanionCloser(TJobCompanionCloser closer);
// The current job is closed or replaced: runs the registered closer.
void JobCompanionClosed();
// Save writes the job's file without a question only when the job was read
// from or written to it; a job never saved asks for its name.
bool JobFileIsOwn(const QString& jobFile);
bool SaveCurrentJob();
bool SaveCurrentJobAs();
bool SaveJobAsDialog();
bool WriteJobFile(const QString& fileName);
bool RemoveUnusedLabelDefinitions();
void ShowTemplateInfo();

// Whether the bricks (all cut templates or all user templates of one size)
// form a regular grid; sorts them into reading order.
struct TBrickGrid {
    int32_t Left = 0, Top = 0, Width = 0, Height = 0, HGap = 0, VGap = 0, Columns = 0, Rows = 0;
};
bool DetectBrickGrid(std::vector<TBrick*>& bricks, TBrickGrid& grid);

// Window placement: the restored rectangle, and the minimised position
// (kept with the window: the window systems here store none).
void GetWindowNormalBounds(const QWidget* w, int& left, int& top, int& width, int& height);
void GetWindowMinPosition(const QWidget* w, int& x, int& y);
// Stores the position and hides the window (the caller shows it again).
void SetWindowMinPosition(QWidget* w, int x, int y);

QString BoolToTrueFalse(bool value);
bool TrueFalseToBool(const QString& text);
// 0 (inches) when the text begins with "I" or "i", else 2 (millimetres).
uint8_t UnitsNameToCode(const QString& text);
