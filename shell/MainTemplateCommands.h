#pragma once
// The main window's Template and Development menus: new, open, reopen and
// refresh of templates, the catalogue reload, template details, cut and
// user templates, re-gridding cut templates, pre-print labels, the tool
// windows beside the main window, and the developers' save-as.
// InstallMainTemplateCommands sets their handlers on the window.
#include <QString>
#include <functional>

class QWidget;
class TformMain;

void InstallMainTemplateCommands(TformMain& main);

// What tests put in place of the template commands' dialogs.
struct TTemplateCommandHooks {
    // The object-to-text converter's file choice (tests); empty: the
    // program's open dialog.
    std::function<QString()> ObjToTextFile;
};
TTemplateCommandHooks& TemplateCommandHooks();

// The commands (the handlers call these).
void NewTemplateCommand(TformMain& main);
void OpenTemplateCommand(TformMain& main);
// fileName empty: the current template file.
void ReopenTemplateCommand(TformMain& main, const QString& fileName);
void RefreshTemplateCommand(TformMain& main);
void ReloadTemplateCatalogueCommand(TformMain& main);
void TemplateDetailsCommand(TformMain& main);
void CreateCutTemplatesCommand(TformMain& main);
void CreateUserTemplatesCommand(TformMain& main);
void SelectAllCutTemplatesCommand(TformMain& main);
void RegridCutTemplatesCommand(TformMain& main);
void CreatePrePrintLabelCommand(TformMain& main);
void ApplyPrePrintLabelCommand(TformMain& main);
void ConfigurationsManagerCommand(TformMain& main);
// "&Obj to Text": the component records of a template (read into a new
// template set and written again) or of a job or group registry file (its
// first four) in their text form, saved beside the file as ".txt" in the
// locked container. Returns the written file, or empty after telling why.
QString ObjectFileToText(const QString& fileName);
void ObjToTextCommand(TformMain& main);
// Places a tool window left of the main window on its first showing (left
// = main left - its width, top = main top + its own height, neither below
// 0), then shows it.
void ShowTemplateListManager(TformMain& main, QWidget* window);
