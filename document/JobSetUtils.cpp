/*
 * Writes a readable, indented text picture of a job to a file, in development builds. A dump first
 * sets the file name, indentation and error count in one shared state, then walks the job from its
 * header line down through label set, counters and templates, the flags choosing which of these
 * sections appear. The helpers build the text for one object and append it line by line, each
 * nested block indenting two spaces further. Exceptions caught on the way are counted and replaced
 * by an error text, so the walk goes on with the next object. The state outlives the dump, so
 * single lines can be added to the same file later.
 */
#include "document/JobSetUtils.h"

#include "document/CNTSet.h"
#include "document/FieldKinds.h"
#include "document/Fieldobj.h"
#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/PrePrint.h"
#include "document/TmpSet.h"
#include "foundation/QzJsonCommon.h"
#include "printing/options/ThermalOptions.h"
#include "foundation/Utils.h"
#include "platform/gdi/Font.h"
#include "platform/rtl/Format.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <set>

namespace {

// The module state: one dump at a time, on the interface thread.
struct DumpState {
    // Stays set after a dump has finished. Later single lines and CurrentFileName rely on that.
    QString fileName;
    // Number of spaces put before a line. Indent objects change it in steps of 2, and a new dump
    // starts it at 0.
    int indent = 0;
    // Exceptions caught since the last dump began. Dump returns this number.
    int errors = 0;
};

DumpState& state()
{
    static DumpState s;
    return s;
}

// Opens, appends and closes the file for every line, so what was written before a crash is already
// handed to the system. Append mode also creates a missing file. If the file cannot be opened the
// line is dropped without being counted as an error.
void writeLine(const QString& text)
{
    DumpState& s = state();
    QFile f(s.fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    // The file is opened without the text flag, so the line ending is written out here and stays
    // the same on every platform.
    f.write((QString(s.indent, QLatin1Char(' ')) + text + QStringLiteral("\r\n")).toUtf8());
}

// Raises the indentation for the lines of one block.
class Indent {
public:
    // Works by scope: the lines written while the object lives are indented, and leaving the block
    // by return, continue or exception restores the old depth. In the functions with a try block,
    // the objects inside it are gone before the handler runs, so the error line stands at the
    // depth of the block's first line.
    Indent() { state().indent += 2; }
    ~Indent() { state().indent = std::max(0, state().indent - 2); }
    // A copy would take 2 off the depth without ever having added it.
    Indent(const Indent&) = delete;
    Indent& operator=(const Indent&) = delete;
};

QString hex(const void* p) { return ObjectToHex(p); }
using plat::Format;

// A null object gives a fixed text and the class name is not used. Otherwise the result is the
// class name followed by the address in brackets.
QString objInfo(const QString& className, const void* obj)
{
    if (!obj)
        return QStringLiteral("object is nil");
    return Format(QStringLiteral("%s (%s)"), className, hex(obj));
}

// Describes a control by class, user name, address, parent and owner. The addresses let a reader
// match the same object in different places of the dump. A null control gives a fixed text, and an
// exception gives a placeholder, so the caller's line is still written.
QString ctlInfo(const plat::Control* ctl)
{
    if (!ctl)
        return QStringLiteral("TWinControl is nil");
    try {
        QString named;
        // Only named controls have a user name. For others the part stays empty, and its own
        // trailing blank keeps the spacing right in both cases.
        if (const auto* n = dynamic_cast<const TNamedControl*>(ctl)) {
            const QString name = n->UserName().isEmpty() ? QStringLiteral("No Username") : n->UserName();
            named = QStringLiteral("Username=\"**") + name + QStringLiteral("**\" ");
        }
        const QString parent = ctl->parent() ? hex(ctl->parent()) : QStringLiteral("**__No Parent__**");
        const QString owner = ctl->owner() ? hex(ctl->owner()) : QStringLiteral("**__No Owner__**");
        return Format(QStringLiteral("%s %s(%s, parent=%s, Owner=%s)"), ctl->className(), named, hex(ctl), parent,
                      owner);
    } catch (const std::exception&) {
        ++state().errors;
        return QStringLiteral("**Error with aWinCtl param in GetWinCtlInfo**");
    }
}

QString brickClass(const TBrick* b)
{
    // The specific classes are asked before TTemplateBrick, because a cast to a base class also
    // succeeds for objects of the classes derived from it.
    if (dynamic_cast<const TLabelBrick*>(b))
        return QStringLiteral("TLabelBrick");
    if (dynamic_cast<const TCutTemplate*>(b))
        return QStringLiteral("TCutTemplate");
    if (dynamic_cast<const TUserTemplate*>(b))
        return QStringLiteral("TUserTemplate");
    if (dynamic_cast<const TTemplateBrick*>(b))
        return QStringLiteral("TTemplateBrick");
    return QStringLiteral("TBrick");
}

// Accepts null: the casts in brickClass then all fail and give "TBrick", but objInfo drops that
// name and reports a nil object.
QString brickInfo(const TBrick* b) { return objInfo(brickClass(b), b); }

// Writes two lines per field: position, geometry and counter link, then the field's JSON. The
// field must not be null, since its values are read directly.
void dumpField(int index, TQzBaseField* f)
{
    const QString head = Format(QStringLiteral("%d: %s; Pos=%d; Coords=(%d,%d); Dimensions=(%d,%d); "), index,
                                ctlInfo(f), f->Position(), f->muLeft(), f->muTop(), f->muWidth(), f->muHeight());
    // Text fields are recognised by the interface they implement, not by a list of classes. They
    // show their font as well.
    if (auto* text = dynamic_cast<ITextFieldAccess*>(f)) {
        const plat::Font& font = text->GetFieldFont();
        writeLine(head + Format(QStringLiteral("CounterName=\"**%s**\"; Wheel=\"%s\"; Font=%s,%d"), f->CounterName(),
                                f->WheelName(), font.Name, font.Size()));
    } else {
        writeLine(head + Format(QStringLiteral("CounterName=**%s**; WheelName=**%s**"), f->CounterName(),
                                f->WheelName()));
    }
    writeLine(QStringLiteral("JSON: ") + f->GetJson());
}

// Writes one definition, its fields and, when the flags ask for them, the bricks that refer to it.
// The index is only printed. An exception ends this definition alone: its lines so far stay in the
// file, and the caller carries on.
void dumpLabelDefinition(int index, TLabelDefinition* d, unsigned flags)
{
    try {
        const QString line = Format(QStringLiteral("%d: %s; tag=%d; muWidth=%d; muHeight=%d"), index, ctlInfo(d),
                                    d->tag(), d->muWidth, d->muHeight);
        // Without a field set the definition ends here, so its back links are not listed either.
        if (!d->FieldSet) {
            writeLine(line + QStringLiteral("; **FieldSet=nil**"));
            return;
        }
        writeLine(line);
        Indent in;
        writeLine(Format(QStringLiteral("%s; NumOfFields=%d; "), ctlInfo(d->FieldSet), d->NumOfFields()));
        {
            Indent fields;
            for (int i = 0; i < d->NumOfFields(); ++i)
                dumpField(i, d->FieldSet->getField(i));
        }
        if (flags & sjdBrickLinks) {
            writeLine(Format(QStringLiteral("LDBrickList: %s (back links); Count = %d"),
                             objInfo(QStringLiteral("TList"), &d->LDBrickList), int(d->LDBrickList.size())));
            Indent links;
            for (size_t i = 0; i < d->LDBrickList.size(); ++i) {
                const TBrick* b = d->LDBrickList[i];
                writeLine(Format(QStringLiteral("%d; %s; Coords=(%d,%d); Dimension=(%d,%d)"), int(i), brickInfo(b),
                                 b->FmuLeft, b->FmuTop, b->GetmuWidth(), b->GetmuHeight()));
            }
        }
    } catch (const std::exception&) {
        ++state().errors;
        writeLine(QStringLiteral("Error in AppendLabelDefinition"));
    }
}

// Writes one build as a tree: its label lists, the bricks of each list, and under each brick its
// label definition and sub-list. An exception drops the rest of this build, and the next build is
// still dumped.
void dumpBuild(int index, TLabelListSet* build, unsigned flags)
{
    try {
        writeLine(Format(QStringLiteral("%d: %s; Position=%d; numOfLabelBricks=%d"), index, ctlInfo(build),
                         build->FPosition, build->NumOfLabelBricks()));
        Indent in;
        for (int c = 0; c < build->controlCount(); ++c) {
            auto* list = dynamic_cast<TLabelList*>(build->control(c));
            if (!list) {
                // A control of another class is named and skipped, so the printed indexes remain
                // the real control positions.
                writeLine(Format(QStringLiteral("TLabelListSet.Controls[%d]: unexpected type: %s"), c,
                                 build->control(c)->className()));
                continue;
            }
            static const char* const offsetNames[] = {"OS_Label", "OS_Line", "OS_Page"};
            // The cap keeps a larger offset kind inside the three-entry table: a value of 5 reads
            // entry 2 and is shown as OS_Page.
            writeLine(Format(QStringLiteral("%d: %s; NumOfBricks=%d; Offset=%d (%s); Stepvalue=%d, RepeatValue=%d"), c,
                             ctlInfo(list), list->Count(), list->FOffset,
                             offsetNames[std::min<int>(list->FOffsetTo, 2)], list->FStepValue, list->FRepeatValue));
            Indent bricks;
            for (int b = 0; b < list->Count(); ++b) {
                TBrick* brick = list->GetBrick(b);
                writeLine(Format(QStringLiteral("%d: %s; Coords=(%d,%d); Dimensions=(%d,%d)"), b, brickInfo(brick),
                                 brick->FmuLeft, brick->FmuTop, brick->GetmuWidth(), brick->GetmuHeight()));
                Indent below;
                // The number comes from the tag set by dumpLabelSet: tag 1003 prints as 3, the
                // same number as in the definition list. Back links are switched off here, as ten
                // bricks sharing one definition would otherwise list those ten bricks ten times.
                if (auto* lb = dynamic_cast<TLabelBrick*>(brick); lb && lb->LabelDefinition)
                    dumpLabelDefinition(lb->LabelDefinition->tag() - 1000, lb->LabelDefinition, flags & ~sjdBrickLinks);
                // Only the direct controls of the sub-list are named. Their own contents are not
                // followed.
                if (brick->myList) {
                    writeLine(Format(QStringLiteral("myList=%s; ControlCount=%d"), ctlInfo(brick->myList),
                                     brick->myList->controlCount()));
                    for (int k = 0; k < brick->myList->controlCount(); ++k)
                        writeLine(Format(QStringLiteral("%d: TLabelBrick.myList.Controls[%d] = %s"), k, k,
                                         ctlInfo(brick->myList->control(k))));
                }
            }
        }
    } catch (const std::exception&) {
        ++state().errors;
        writeLine(QStringLiteral("**Error in AppendLLS**"));
    }
}

// Writes the definitions before the builds, because the builds print numbers taken from the tags
// set in the first loop. This changes the job: the tags of its definitions are overwritten and
// keep the new values after the dump.
void dumpLabelSet(TLabelset* ls, unsigned flags)
{
    writeLine(Format(QStringLiteral("%s; NumOfLabelDefinitions=%d; NumOfLabelBricks=%d; NumOfLLS=%d"), ctlInfo(ls),
                     ls->NumOfLabelDefinitions(), ls->NumOfLabelBrickS(), ls->NumOfLLS()));
    Indent in;
    if (TLabelDefinitionSet* defs = ls->LabelDefinitionSet) {
        writeLine(Format(QStringLiteral("%s; NumOfLabelDefinitions=%d"), ctlInfo(defs), defs->NumOfLabelDefinitions()));
        Indent d;
        // Counts definitions only, while c counts all controls. With a definition, a foreign
        // control and another definition, the definitions get positions 0 and 1 and tags 1000 and
        // 1001.
        int position = 0;
        for (int c = 0; c < defs->controlCount(); ++c) {
            auto* def = dynamic_cast<TLabelDefinition*>(defs->control(c));
            if (!def) {
                writeLine(Format(QStringLiteral("TLabelDefinitionSet.Controls[%d]: unexpected type: %s"), c,
                                 defs->control(c)->className()));
                continue;
            }
            // The tag ties the definitions shown under the bricks back to this list.
            def->setTag(1000 + position);
            // The position moves on only after the tag was set from it, so the printed index and
            // the tag agree.
            dumpLabelDefinition(position++, def, flags);
        }
    }
    const std::vector<TLabelListSet*> builds = ls->Builds();
    for (size_t i = 0; i < builds.size(); ++i)
        dumpBuild(int(i), builds[i], flags);
}

// Counters and wheels are numbered from 1 in the text, although they are fetched from 0. The other
// lists in the dump are numbered from 0.
void dumpCounters(TCounterSet* cs)
{
    writeLine(Format(QStringLiteral("%s, TotalNumOfWheels=%d; CounterSetCount=%d; NumOfCounters=%d"), ctlInfo(cs),
                     cs->TotalNumOfWheels(), cs->CounterSetCount(), cs->NumOfCounters()));
    Indent in;
    for (int i = 0; i < cs->NumOfCounters(); ++i) {
        TCounter* c = cs->getCounter(i);
        writeLine(Format(QStringLiteral("%d: %s, username=**%s**; Wheels.Count=%d"), i + 1, ctlInfo(c), c->UserName(),
                         c->WheelCount()));
        Indent wheels;
        for (int w = 0; w < c->WheelCount(); ++w) {
            TWheel* wheel = c->getWheel(w);
            writeLine(Format(QStringLiteral("%d: %s; Cogs.Count=%d"), w + 1, ctlInfo(wheel), wheel->CogCount()));
            Indent cogs;
            writeLine(QStringLiteral("Cogs.CSV=") + wheel->GetCommaText());
        }
    }
}

// Distinct left edges by distinct top edges.
std::pair<int, int> gridOf(const TListController* list)
{
    // Sets drop repeated edges. Bricks at (0,0), (100,0), (0,50) and (100,50) give 2x2. Edges are
    // compared exactly, so lefts of 0, 100 and 101 count as three columns. An empty list gives
    // 0x0.
    std::set<int32_t> xs, ys;
    for (const TBrick* b : list->FBrickList) {
        xs.insert(b->FmuLeft);
        ys.insert(b->FmuTop);
    }
    return {int(xs.size()), int(ys.size())};
}

// Shared by cut and user templates. The caller passes the key text printed before the label
// definition's name, and the two callers spell it differently.
QString templateBrickLine(int i, const TTemplateBrick* b, const char* ldKey)
{
    return Format(QStringLiteral("%d: %s; Coords=(%d,%d); Dimensions=(%dx%d); %s=%s; Rotation=%d"), i, brickInfo(b),
                  b->FmuLeft, b->FmuTop, b->GetmuWidth(), b->GetmuHeight(), ldKey, b->GetLDUserName(),
                  b->GetRotation());
}

// Writes one list with its grid and bricks. An exception skips the rest of this list only, and its
// message text goes into the error line.
void dumpUserTemplateList(int index, TUserTemplateList* utl)
{
    try {
        const auto [across, down] = gridOf(utl);
        writeLine(Format(QStringLiteral("%d: %s; ControlCount=%d; NumOfBricks=%d, UTL.Grid=%dx%d"), index,
                         ctlInfo(utl), utl->controlCount(), utl->Count(), across, down));
        Indent in;
        for (int b = 0; b < utl->Count(); ++b) {
            TBrick* brick = utl->GetBrick(b);
            // Label definition name and rotation are read through TTemplateBrick, so another kind
            // of brick gets a line with its geometry alone.
            if (auto* tb = dynamic_cast<TTemplateBrick*>(brick))
                writeLine(templateBrickLine(b, tb, "LDuserName"));
            else
                writeLine(Format(QStringLiteral("%d: %s; Coords=(%d,%d); Dimensions=(%dx%d)"), b, brickInfo(brick),
                                 brick->FmuLeft, brick->FmuTop, brick->GetmuWidth(), brick->GetmuHeight()));
        }
    } catch (const std::exception& e) {
        ++state().errors;
        writeLine(QStringLiteral("Error in AppendUserTemplateList: \"") + QString::fromUtf8(e.what()) +
                  QLatin1Char('"'));
    }
}

void dumpUserTemplateOption(TUserTemplateListSet* option)
{
    writeLine(Format(QStringLiteral("%s; ControlCount=%d"), ctlInfo(option), option->controlCount()));
    Indent in;
    for (int c = 0; c < option->controlCount(); ++c) {
        if (auto* utl = dynamic_cast<TUserTemplateList*>(option->control(c)))
            dumpUserTemplateList(c, utl);
        else
            writeLine(QStringLiteral("Unknown item in UserTemplateListSet: ") + option->control(c)->className());
    }
}

// Writes the cut template list, then the user template options, then the preprint definitions.
// Each part is left out when its pointer is null.
void dumpTemplates(TTemplateSet* ts, unsigned flags)
{
    writeLine(Format(QStringLiteral("%s; ControlCount=%d"), ctlInfo(ts), ts->controlCount()));
    Indent in;
    if (TCutTemplateList* cut = ts->CutTemplateList) {
        const TTemplateListParams& p = cut->Params;
        const QString params = Format(
            QStringLiteral("%s;%s;%s;%s;%s"),
            Format(QStringLiteral("LabelSize(WxH)=%dx%d"), p.LabelWidth, p.LabelHeight),
            Format(QStringLiteral("AcrossxDown=%dx%d"), p.LabelsAcross, p.LabelsDown),
            Format(QStringLiteral("Margins-LTRW=%d,%d,%d,%d"), p.LeftMargin, p.TopMargin, p.RightMargin,
                   p.BottomMargin),
            Format(QStringLiteral("Pitch(H,V)=%d,%d"), p.HPitch, p.VPitch),
            Format(QStringLiteral("Gap(H,V)=%d,%d"), p.HGap, p.VGap));
        const auto [across, down] = gridOf(cut);
        writeLine(Format(QStringLiteral("%s; ControlCount=%d; NumOfBricks=%d; isHeaderDef=%d, isLineDef=%d, "
                                        "isLabelListDef=%d, isAGrid=%d; Params=%s; Grid=%dx%d"),
                         ctlInfo(cut), cut->controlCount(), cut->Count(), int(cut->isHeaderDef()),
                         int(cut->isLineDef()), int(cut->isLabelListDef()), int(cut->isAGrid()), params, across,
                         down));
        Indent bricks;
        for (int i = 0; i < cut->Count(); ++i)
            writeLine(templateBrickLine(i, cut->GetCutTemplate(i), "LDUserName"));
    }
    if (ts->UserTemplateListSet) {
        // The current option, then the others waiting under the options set.
        dumpUserTemplateOption(ts->UserTemplateListSet);
        if (ts->UTLSSet)
            for (int i = 0; i < ts->UTLSSet->Count(); ++i)
                dumpUserTemplateOption(ts->UTLSSet->GetOption(i));
    }
    if (TLabelDefinitionSet* pre = ts->PrePrintLabelDefinitionset) {
        writeLine(Format(QStringLiteral("%s; ControlCount=%d; NumOfLabelDefinitions=0"), ctlInfo(pre),
                         pre->controlCount()));
        Indent defs;
        // Preprint definitions are numbered by their place in this set. Their tags are neither
        // read nor changed here.
        for (int i = 0; i < pre->NumOfLabelDefinitions(); ++i)
            dumpLabelDefinition(i, pre->GetLabelDefinition(i), flags);
    }
}

// The header and job information lines are written whatever the flags say. The flags choose only
// the three sections below, and a section also needs its part to exist. The job must not be null,
// which Dump checks beforehand.
void dumpJob(TJobSet* job, unsigned flags)
{
    writeLine(Format(QStringLiteral("%s, PaperSize=(%d x %d), %s, LabelBricks=%d, UserTemplateListSets=%d, "
                                    "LabelListSets=%d, Counters=%d, %s"),
                     job->QzPartNum(), job->PapermuWidth(), job->PapermuHeight(),
                     job->GetThermal() ? "Thermal" : "Laser", job->NumOfLabelBricks(), job->NumofUTLS(),
                     job->Labelset ? job->Labelset->NumOfLLS() : 0, job->NumOfCounters(),
                     job->PreprintExists() ? "Has PrePrint" : "No PrePrint"));
    if (TJobInfo* info = job->Info())
        writeLine(Format(QStringLiteral("Job.Info.Desc=%s, VHS=%s, PageV=%d, PageH=%d, Version=%d, JobPro=%s, "
                                        "Key=%s, ListDown=%d,"),
                         info->FJobDescription, info->FVHS, info->FFineV, info->FFineH, info->FVersion,
                         info->FJobPro, info->FKey, int(info->FListDown)));
    if (TJobInfo* info = job->Info(); info && info->FMaterial)
        writeLine(Format(QStringLiteral("Job.Info.Material.OrderCode=%s, Software=%s, Description=%s, VersionText"),
                         info->FMaterial->OrderCode(), info->FMaterial->Software(), info->FMaterial->Description()));
    if ((flags & sjdLabelSet) && job->Labelset)
        dumpLabelSet(job->Labelset, flags);
    if ((flags & sjdCounters) && job->CounterSet)
        dumpCounters(job->CounterSet);
    if ((flags & sjdTemplates) && job->TemplateSet)
        dumpTemplates(job->TemplateSet, flags);
}

} // namespace

// Returns the number of errors caught, 1 when a new file cannot be created, and 0 without writing
// anything outside a development build. With newFile false the dump is appended to what the file
// already holds.
int TSCJobUtils::Dump(TJobSet* aJob, const QString& aFileName, unsigned flags, bool newFile)
{
    if (!IsDevelopmentBuild())
        return 0;
    // The state has to be set before the first line is written, since writeLine takes file name
    // and depth from it. The name is replaced even when creating the file fails below.
    DumpState& s = state();
    s.fileName = aFileName;
    s.indent = 0;
    s.errors = 0;
    // Empties an existing file or creates it, which also shows early whether it can be written.
    // The handle closes at the end of this block, before writeLine opens the file again.
    if (newFile) {
        QFile f(aFileName);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
    }
    if (!aJob) {
        // A missing job still leaves one line in the file saying so, and does not count as an
        // error.
        writeLine(objInfo(QStringLiteral("TJobSet"), nullptr));
        return s.errors;
    }
    dumpJob(aJob, flags);
    return s.errors;
}

// Builds the file name from the current time and the identifier. Two calls within the same second
// with the same identifier use the same file, so with newFile true the second replaces the first.
int TSCJobUtils::DumpToNewFile(TJobSet* aJob, const QString& aJobIdent, unsigned flags, bool newFile)
{
    if (!IsDevelopmentBuild())
        return 0;
    return Dump(aJob, DumpFileName(aJobIdent), flags, newFile);
}

// Adds one line to the file of the last dump, at the depth the state holds at that moment.
void TSCJobUtils::Dump(const QString& aLine)
{
    if (!IsDevelopmentBuild())
        return;
    DumpState& s = state();
    if (s.fileName.isEmpty())
        s.fileName = DumpFileName(QString());
    // The line is written only to a file that is already there, so this call does not create one.
    if (QFileInfo::exists(s.fileName))
        writeLine(aLine);
}

// Joins folder, time to the second, optional identifier and extension: identifier A gives a name
// ending in "_A.txt". The time has no colons because Windows does not allow them in file names. No
// separator is added after the folder, so the folder text must end with one.
QString TSCJobUtils::DumpFileName(const QString& aJobIdent)
{
    QString name = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHHmmss"));
    if (!aJobIdent.isEmpty())
        name += QLatin1Char('_') + aJobIdent;
    return GetDumpsFolder() + name + QStringLiteral(".txt");
}

// Empty until a dump or a single line has set a name. A name returned here does not prove that the
// file exists.
QString TSCJobUtils::CurrentFileName() { return state().fileName; }
