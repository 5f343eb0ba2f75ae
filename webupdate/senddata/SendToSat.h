#pragma once
// TfrmSendToSat ("Send to Vuvizerod"): writes the current job as a
// Vuvizerod job file (".sje") into a folder the user chooses. The export
// goes through a saved and reloaded copy, so the file holds exactly what
// the job file keeps and the open job is not touched; its altered flag is
// what it was before.
#include "webupdate/senddata/SendData.h"

#include <memory>

class QPlainTextEdit;
class TJobSet;

// The job file operations the export uses: saving a job (the extension
// ".sje" writes the Vuvizerod form) and loading one into a new job. The
// main window fills them from the job model; an error text comes back on
// failure.
struct TJobFileHooks {
    std::function<bool(TJobSet& job, const QString& path, QString& error)> SaveToFile;
    std::function<std::unique_ptr<TJobSet>(const QString& path, QString& error)> LoadFromFile;
};

class TfrmSendToSat : public TfrmSendData {
public:
    static constexpr const char* ExportExtension = ".sje";
    static constexpr const char* TempFileName = "$$xxexpxx$$.exp";

    explicit TfrmSendToSat(QWidget* parent = nullptr);
    ~TfrmSendToSat() override;

    QPlainTextEdit* mmoComment;
    QString ExportName;

    // Asks for the file with dialog (the main window's save dialog) and
    // writes job there; true when a file was written.
    bool ExportJob(TJobSet& job, const QString& jobFileName, const TSaveDialogProc& dialog);

    void SetAttachPath(const QString& folder) { FAttachPath = folder; }
    const QString& AttachPath() const { return FAttachPath; }
    QString Attach() override { return FAttachPath; }

    static void SetJobFileHooks(TJobFileHooks hooks);

private:
    QString FAttachPath;
};
