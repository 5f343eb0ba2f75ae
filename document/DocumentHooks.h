#pragma once
// What the job document model asks of the windows and of the job around it.
// The model never includes a window header: the editing windows implement
// these interfaces and register the process-wide queries at start-up; the
// job set implements TJobAccess. Every query has a harmless default.
#include <QString>
#include <cstdint>
#include <functional>

#include "platform/gdi/Graphics.h"

class TBrick;
class TQzBaseField;
class TJobInfo;
class TTemplateSet;
class TCounterSet;
class TLabelset;
class TGraphicPool;
class ThermalPrinter;
namespace plat {
class Canvas;
class Component;
class Persistent;
}

// A rectangle of the page or label in micrometres.
struct TMuRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// A brick or a field (exactly one is set), as editors and selections see them.
struct TDocItem {
    TBrick* brick = nullptr;
    TQzBaseField* field = nullptr;
    bool isNull() const { return !brick && !field; }
};

// The property editor window (field editor) currently showing an item.
class IItemEditor {
public:
    virtual ~IItemEditor() = default;
    // Shows the item and refreshes the controls from its values; a null item
    // detaches the editor.
    virtual void SetField(TDocItem item) = 0;
};

// The page-view selection holding an item.
class IItemSelection {
public:
    virtual ~IItemSelection() = default;
    // Removes the item when it is selected (nothing otherwise).
    virtual void Remove(TDocItem item) = 0;
};

// The job a brick or field belongs to (implemented by the job set); found
// through the owner chain or, for page arithmetic, as the current job.
class TJobAccess {
public:
    virtual ~TJobAccess() = default;
    // Whether the item may stay as it is (overlap, containers, paper, size).
    virtual bool ItemValid(TDocItem item) = 0;
    // Number of values of the counter of that name (0 when there is none).
    virtual int32_t GetCounterCount(const QString& counterName) = 0;
    virtual int32_t PageCount(bool all) = 0;
    virtual int32_t NumOfLabelBricks() = 0;
    virtual int32_t CounterSetCount(bool all) = 0;
    // Position of the current template option (labels across).
    virtual int32_t CurrentTemplatePosition() = 0;
    virtual int32_t NumofUTLS() = 0;
    // The job information's ListDown flag.
    virtual bool ListDown() = 0;

    // The parts of the job, as definitions and fields reach them (nullptr
    // when the job has no such part).
    virtual TJobInfo* GetJobInfo() { return nullptr; }
    virtual TTemplateSet* GetTemplateSet() { return nullptr; }
    virtual TCounterSet* GetCounterSet() { return nullptr; }
    virtual TLabelset* GetLabelset() { return nullptr; }
    virtual TGraphicPool* GetGraphicPool() { return nullptr; }
    // The job has a template with a paper size.
    virtual bool IsSet() { return false; }
    // Marks the whole job altered (a picture taken into its pool).
    virtual void MarkAltered() {}
};

// Colours a new list of one kind starts with.
struct TListColours {
    plat::Color bg = plat::clWhite;
    plat::Color outline = plat::clBlack;
    plat::Color text = plat::clBlack;
};

// Process-wide queries the windows, printing and the job register.
struct TDocumentHooks {
    // The main window is in template-editing mode.
    std::function<bool()> TemplateMode;
    // The canvas is the page image of the classic label editor.
    std::function<bool(const plat::Canvas*)> IsLabelEditorCanvas;
    // The user cancelled printing in a label-stock check.
    std::function<bool()> PrintCancelled;
    // Micrometres in the user's display units (inches or millimetres).
    std::function<double(int32_t mu)> MuToUnits;
    // The current graphic pool holds an image of that name.
    std::function<bool(const QString&)> GraphicExists;
    // The current job (nullptr when none); by default the current job set.
    std::function<TJobAccess*()> CurrentJob;

    // Check states of the page view's actions "Show &Templates", "Sho&w Cut
    // Templates" and "Show User Tem&plates".
    std::function<bool()> ShowTemplates;
    std::function<bool()> ShowCutTemplates;
    std::function<bool()> ShowUserTemplates;
    // The sheet row printing begins at, 1 for the first.
    std::function<int()> StartRow;
    // Handles pending window messages during long drawings. Whatever it runs
    // may not free the job being drawn (see FreeJobSet).
    std::function<void()> ProcessMessages;
    // Diagnostic BITMAP: shows the thermal printer's current page image after
    // a field was drawn; caption is "Definition.Field" and the printer adds
    // where it printed to.
    std::function<void(ThermalPrinter* printer, const QString& caption)> ShowPrinterPage;

    // What the job loader asks of the windows. Without a main window there is
    // no catalogue, no options window and no page view: the catalogue copy
    // fails (so the upgrades take their own values) and the rest do nothing.
    // The options window's label-order switch follows the job read: the
    // argument is true for labels listed across (not ListDown).
    std::function<void(bool)> SetLabelOrder;
    // The options window takes the current job's colour coding.
    std::function<void()> TakeJobColourType;
    // The main window has a thermal printer port already.
    std::function<bool()> HasThermalPrinterPort;
    // Starts the main window's thermal printer locate thread.
    std::function<void()> FireUpLocateThread;
    // Stops or starts the page-view refresh timer.
    std::function<void(bool)> EnableRefreshTimer;
    // The template browser re-reads its catalogue and rebuilds its menu.
    std::function<void()> ReloadTemplateCatalogue;
    // Copies the catalogue entry found by file name (when not empty), else by
    // template name, into the template set; false when there is none.
    std::function<bool(const QString& fileName, const QString& templateName, TTemplateSet&)>
        AssignCatalogueTemplate;
    // Zoom controls of the main window and of the classic label editor.
    std::function<void(int)> SetMainZoom;
    std::function<void(int)> SetLayoutZoom;

    // Colours of new cut-template, user-template and label lists.
    TListColours CutListColours{plat::RGB(0xC0, 0xC0, 0xC0), plat::clBlack, plat::clBlack};
    TListColours UserListColours{plat::Color(0xEEEEAF), plat::clBlack, plat::Color(0x800000)};
    TListColours LabelListColours{plat::clWhite, plat::clBlack, plat::clBlack};
};

// The registered hooks; entries are never empty.
TDocumentHooks& DocumentHooks();
void ResetDocumentHooks();

// The job that owns a node: the first owner up the chain that is a job.
TJobAccess* OwningJob(const plat::Component* node);

// The object's class or one of its bases has that name (no case): lets the
// model recognise classes of later units (label definitions, line fields)
// without including them.
bool InheritsClassNamed(const plat::Persistent& obj, const QString& className);
