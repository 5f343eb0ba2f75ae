/*
 * Ties the tagged box of thermal material to printing: it tells whether the mounted box is the
 * expected one, reserves rolls for a job, and stops, prompts and resumes when material runs out or
 * is swapped. CompareMountedTag supplies the state that the prompts and loops act on, and poll
 * callbacks repeat it while dialogs are open. CalcRequired and AllocateRolls feed VerifyQuantity,
 * which turns to VerifyMaterial for another box. They share the current tag in the thermal
 * options, the PrintAbort flag and the one reader of the process.
 */
#include "printing/RFIDUtils.h"

#include "document/JobSet.h"
#include "foundation/Features.h"
#include "foundation/PrnRec.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "printing/CitizenPrinter.h"
#include "printing/FiledTag.h"
#include "printing/RFIDDuali.h"
#include "printing/StockHost.h"
#include "printing/StockLog.h"
#include "printing/ThermalPrinter.h"
#include "printing/options/ThermalOptions.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <cmath>
#include <utility>

TRFIDUtils* RFIDUtils = nullptr;

namespace {

const QString kPrintingControl = QStringLiteral("Printing Control");
const QString kMaterialError = QStringLiteral("Thermal material error");
const QString kMaterialDetected = QStringLiteral("Thermal material detected");

// Operations in progress: their dialogs pump messages, and a command update
// in that time must not free the utility under them.
int g_busy = 0;
using TBusy = TRFIDUtils::TBusy;

// Null gives false, so a false result does not mean that there is a material to use.
bool isVozeRuv(const TMaterial* t) { return t && t->Source() != TMaterialNew && t->Source() != TMaterialRFID; }


bool jobIs(const QString& software)
{
    TJobSet* job = CurrentJob();
    return job && job->JobIs(software);
}

QString jobPartNumber()
{
    TJobSet* job = CurrentJob();
    return job ? job->QzPartNum() : QString();
}

QString unitAmount(const TMaterial& t, int32_t n)
{
    return StockAmountText(t.ByLength() ? 2 : 0, t.GetUnitQty(n), t.UnitText());
}

QString thermalCaption(const TMaterial& t) { return plat::Format(QStringLiteral("Thermal Printing %s"), t.Software()); }

QString boxSeemsText(const TMaterial& t, const QString& what)
{
    return plat::Format(
        QStringLiteral("This box of %s seems to %s\r\n\r\nPlease switch to a new box and press continue when ready"),
        t.Software(), what);
}

bool readerHasCard() { return RFIDReader && RFIDReader->GetTarget(); }

} // namespace

// A count and not a flag, because operations nest: VerifyQuantity holds one while the
// VerifyMaterial it calls takes another.
TRFIDUtils::TBusy::TBusy() { ++g_busy; }
TRFIDUtils::TBusy::~TBusy() { --g_busy; }

bool TRFIDUtils::NamesPresentCard(TMaterial* t)
{
    // Judges by what the tag object holds, without asking the reader, so it can be true after a
    // failed read. BeginPrinting uses that to decide on another attempt.
    return t && t->GetTag() && !t->TagID().isEmpty() && t->Quantity() != 0;
}

TRFIDUtilsHooks& RFIDUtilsHooks()
{
    static TRFIDUtilsHooks hooks;
    return hooks;
}

// ---------------------------------------------------------------- life

TRFIDUtils::TRFIDUtils()
{
    if (PrintServices().HasFeature(featRFID)) {
        // A reader handed over by RecreateRFIDUtils is kept as it is, neither opened nor loaded
        // with keys again. A reader that fails to open stays in place without its keys.
        if (!RFIDReader) {
            RFIDReader = new TRFIDDuAPIReader;
            if (RFIDReader->OpenDevice())
                RFIDReader->LoadKeys();
        }
    } else {
        delete RFIDReader;
        RFIDReader = nullptr;
    }
}

TRFIDUtils::~TRFIDUtils()
{
    delete RFIDReader;
    RFIDReader = nullptr;
}

void RecreateRFIDUtils()
{
    // The reader outlives the command update's recreation: loading the
    // vendor library again on every update would repeat its messages.
    // It keeps no state: one in use is as good as a new one.
    if (g_busy > 0 && RFIDUtils)
        return;
    // The destructor deletes whatever RFIDReader points to, so the reader is taken out first. It
    // is put back before the constructor runs, which then finds it and does not make another.
    TRFIDReader* reader = std::exchange(RFIDReader, nullptr);
    FreeRFIDUtils();
    RFIDReader = reader;
    RFIDUtils = new TRFIDUtils;
}

void FreeRFIDUtils()
{
    delete RFIDUtils;
    RFIDUtils = nullptr;
}

void InstallRFIDStockHooks()
{
    // RFIDUtils is looked up at each call, so the hook goes on working after the utility is
    // recreated. Without a utility the check fails.
    ThermalStockHooks().VerifyMaterial = [](TThermalMaterial& material) {
        return RFIDUtils && RFIDUtils->VerifyMaterialOf(material);
    };
    SetVozeRuvImportHook([](const QString& fileName) {
        TFiledTagData record;
        return record.ImportTag(fileName);
    });
}

// ---------------------------------------------------------------- the tag

std::shared_ptr<TMaterial> TRFIDUtils::CurrentTag()
{
    // An active printer has its own options, and its tag takes precedence over the program's. The
    // result is empty when the options hold no TMaterial.
    ThermalPrinter* printer = PrnRec().ThermPR;
    const TThermalOptions& o = printer ? printer->ThermOpts() : ProgramThermalOptions();
    return std::dynamic_pointer_cast<TMaterial>(o.RFIDTag());
}

void TRFIDUtils::SetCurrentTag(std::shared_ptr<TMaterial> tag)
{
    ThermalPrinter* printer = PrnRec().ThermPR;
    TThermalOptions& o = printer ? printer->ThermOptsRef() : ProgramThermalOptions();
    o.SetRFIDTag(std::move(tag));
}

// The pointer does not keep the tag alive: it is good only while the options still hold that
// object. Code that shows dialogs holds the shared pointer from CurrentTag instead.
TMaterial* TRFIDUtils::GetCurrentTag() { return CurrentTag().get(); }

void TRFIDUtils::ClearRFIDTag()
{
    TThermalOptions& o = ProgramThermalOptions();
    // A tag object is emptied in place, so other holders see the change; a material of another
    // kind is left untouched and replaced. ReadRFIDTag relies on finding a TRFIDTagData here
    // afterwards.
    if (auto* tag = dynamic_cast<TRFIDTagData*>(o.RFIDTag().get()))
        tag->Clear();
    else
        o.SetRFIDTag(std::make_shared<TRFIDTagData>());
}

// GetTarget must come first because it sets sCardID. An equal card ID settles the matter without
// reading the card's data; otherwise the card is read and compared by material. A card that cannot
// be read counts as no tag, and a readable card compared with a null material counts as another
// material.
int32_t TRFIDUtils::CompareMountedTag(TMaterial* material)
{
    if (!RFIDReader || !RFIDReader->GetTarget())
        return tcNoTag;
    if (material && RFIDReader->sCardID == material->TagID())
        return tcSameTag;
    TRFIDTagData onReader;
    if (!onReader.DoReadData(RFIDReader))
        return tcNoTag;
    return material && onReader.Matches(*material) ? tcSameMaterial : tcOtherMaterial;
}

void TRFIDUtils::SetPollInterval(int ms)
{
    StockHost().SetPollInterval(ms);
}

// Poll for the time a tag is being read: anything but the same card ends with spCancel. With no
// readable card the current tag is cleared too, so that data of a removed box does not stay
// behind.
int TRFIDUtils::DetectChange()
{
    const int32_t state = CompareMountedTag(GetCurrentTag());
    if (state == tcSameTag)
        return spNone;
    if (state == tcNoTag)
        if (auto* tag = GetCurrentTag())
            tag->Clear();
    return spCancel;
}

// Poll for prompts that want another box: only a different card of the same material gives spOk.
// The card already known and a wrong material both leave the prompt waiting.
int TRFIDUtils::DetectReqChange()
{
    const int32_t state = CompareMountedTag(GetCurrentTag());
    SetPollInterval(state == tcSameMaterial ? 1000 : 2000);
    return state == tcSameMaterial ? spOk : spNone;
}

// Poll for prompts after a box was removed or swapped. Unlike DetectReqChange it also accepts the
// old box put back, and a wrong material gives spCancel instead of more waiting.
int TRFIDUtils::DetectRemount()
{
    const int32_t state = CompareMountedTag(GetCurrentTag());
    const int result = state == tcSameTag || state == tcSameMaterial ? spOk
                       : state == tcOtherMaterial                   ? spCancel
                                                                    : spNone;
    SetPollInterval(result != spNone ? 1000 : 2000);
    return result;
}

bool TRFIDUtils::ReadTag(bool startJob) { return ReadRFIDTag() && (!startJob || StartJobFromTag()); }

bool TRFIDUtils::ReadRFIDTag()
{
    TBusy busy;
    TStockPollScope poll([this] { return DetectChange(); });
    ClearRFIDTag();
    auto* tag = dynamic_cast<TRFIDTagData*>(ProgramThermalOptions().RFIDTag().get());
    if (!tag->DoReadData(RFIDReader) && tag->GetTag())
        StockHost().TagUnreadable({QStringLiteral("Make sure the RFID reader is correctly mounted on the box"),
                                   QStringLiteral("The current tag is unreadable"), QString()});
    // Follows what the tag now holds and not the result of the read, so a box whose read failed
    // can still count as present.
    return NamesPresentCard(tag);
}

// True means the matter is settled: the material is in use, or the user cancelled at the choice of
// job. False means no tag, an empty box or a material the user declined.
bool TRFIDUtils::StartJobFromTag()
{
    TBusy busy;
    // Held as a shared pointer because the dialogs below pump messages, in which time the options
    // may get another tag.
    const std::shared_ptr<TMaterial> t = CurrentTag();
    if (!t)
        return false;
    const TRFIDUtilsHooks& hooks = RFIDUtilsHooks();
    if (hooks.ShowMaterial)
        hooks.ShowMaterial(t->Software());
    PrintServices().ProcessMessages(0);
    const bool vozeRuv = isVozeRuv(t.get());
    if (t->InUse() && vozeRuv)
        return true;
    // The material counts as unused until the user agrees to it, so the paths that end early need
    // not reset it.
    t->SetInUse(false);
    const int32_t used = t->TotalUsed();
    QString question;
    // Quantity is the nominal content and AbsQty the hard limit. With 1000 and 1050, a use of 1020
    // adds the warning and still asks, while 1050 is refused as empty below. At exactly 1000
    // neither the warning nor the remaining amount is shown.
    if (used > t->Quantity()) {
        question = QStringLiteral("This box indicates that it is nearly empty\r\n\r\n");
        StockDump(QStringLiteral("StartJobFromTag R="), used);
        t->Dump(QStringLiteral("StartJobFromTag"));
    }
    question += QStringLiteral("Do you want to use the material ") +
                (vozeRuv ? QStringLiteral("defined by the selected vozeRuv?")
                         : QStringLiteral("currently mounted in the printer?"));
    if (used < t->Quantity())
        question += QStringLiteral(" There are ") + (t->PercentLeft() < 10 ? QStringLiteral("just ") : QString()) +
                    StockAmountText(t->ByLength() ? 2 : 0, t->GetUnitQty(t->Quantity() - used), t->UnitText()) +
                    QStringLiteral(" remaining in the box");
    bool cancelled = false;
    if (used >= t->AbsQty()) {
        StockHost().BoxEmpty({QStringLiteral("This box indicates that it is empty and can no longer be used.\r\n\r\n"
                                             "Please replace it with a box containing usable material"),
                              t->OrderCode(), QStringLiteral("Empty box detected")});
    } else if (!StockHost().UseDetectedMaterial(
                   {question, t->OrderCode(), QStringLiteral("Thermal printing material detected")})) {
        if (vozeRuv)
            t->Clear();
    } else {
        t->SetInUse(true);
        const TJobStart start = StockHost().StartJob(
            {QStringLiteral("Do you want to start a new job or use an existing one?"), QStringLiteral("Start job"),
             kMaterialDetected});
        if (start == TJobStart::NewJob) {
            if (hooks.NewJobFromTag)
                hooks.NewJobFromTag();
        } else if (start == TJobStart::ExistingJob) {
            TExistingJob which = TExistingJob::OldJob;
            // The current job is offered only when it is for this material; otherwise the preset
            // OldJob leads straight to loading one.
            if (jobIs(t->Software()))
                which = StockHost().ExistingJob(
                    {QStringLiteral("Do you want to use the current job or load an old one?"),
                     QStringLiteral("Existing job"), kMaterialDetected});
            if (which == TExistingJob::OldJob) {
                t->SetInUse(true);
                // OpenJob runs only after CloseJob reports success, so a job the user keeps open
                // is not replaced.
                if (hooks.CloseJob && hooks.CloseJob() && hooks.OpenJob)
                    hooks.OpenJob();
                // Whatever happened above, the job now open decides: if it is not for this
                // material, the start counts as cancelled.
                t->SetInUse(jobIs(t->Software()));
                cancelled = !t->InUse();
            } else if (which == TExistingJob::Cancel) {
                t->SetInUse(false);
                if (vozeRuv)
                    t->Clear();
                cancelled = true;
            }
        } else {
            t->SetInUse(false);
            cancelled = true;
        }
    }
    return t->InUse() || cancelled;
}

// ---------------------------------------------------------------- amounts

int32_t TRFIDUtils::FeedLength(TMaterial* tag)
{
    if (!tag)
        return 0;
    // Labels have a fixed page height on the tag. Material sold by length takes it from the page
    // setup, with the width as the feed direction when rotated; the division drops the remainder,
    // so 25999 gives 25.
    if (!tag->ByLength())
        return tag->PageHeight();
    const TThermalOptions& o = ProgramThermalOptions();
    return (o.Rotated() ? o.PaperMuWidth() : o.PaperMuHeight()) / 1000;
}

int32_t TRFIDUtils::FeedAmount(TMaterial* tag)
{
    if (!tag)
        return 0;
    // One page in the unit the box is counted in: length for material by length, otherwise labels.
    // It can therefore be compared directly with a roll's Remaining().
    return tag->ByLength() ? FeedLength(tag) : tag->LabelsPerPage();
}

int32_t TRFIDUtils::WasteLength(TMaterial* tag)
{
    if (!tag)
        return 0;
    return tag->ByLength() ? ProgramThermalOptions().GetWasteLength() : FeedLength(tag);
}

// Material still needed for the pages after the current one, plus waste for rolls beyond those the
// job runs on. With LastPage 10, PageNumber 4, FirstPage 1, 2 collated prints and 3 labels a page,
// it is 3 * 2 * 6 = 36.
int32_t TRFIDUtils::CalcRequired(int32_t rolls)
{
    TMaterial* t = GetCurrentTag();
    if (!t)
        return 0;
    const int32_t a = FeedAmount(t);
    const TPrnRec& rec = PrnRec();
    const int32_t pages = rec.LastPage - std::max(rec.PageNumber, rec.FirstPage);
    int32_t required = a * rec.CollatePrints * pages;
    int32_t n = t->Box().InUse().Count();
    if (n == 0) {
        n = rolls;
        // With no roll reserved, a trial allocation shows how many rolls a single-roll job would
        // run through, and EndUse releases them again. A job on several rolls needs no trial, as
        // no extra rolls are counted for it.
        if (rolls < 2) {
            QString message;
            AllocateRolls(t, rolls, required, message);
            n = t->Box().InUse().Count();
            t->Box().EndUse();
        }
    }
    if (n > 0) {
        // Only rolls beyond the job's own cost extra. If the 36 labels above take 3 rolls in a
        // single-roll job, 2 changes add 2 * 3 * Wastage().
        n -= rolls;
        if (n > 0)
            required += n * (t->ByLength() ? WasteLength(t) : a) * t->Wastage();
    }
    return required;
}

// Replaces any earlier reservation. On success the rolls stay in use, so a caller that only wanted
// a trial must call EndUse; on failure none stay reserved. A single-roll job that runs short still
// returns true but with a message, so callers must look at both.
bool TRFIDUtils::AllocateRolls(TMaterial* tag, int32_t rolls, int32_t required, QString& message)
{
    message.clear();
    if (!tag)
        return false;
    TBox& box = tag->Box();
    box.EndUse();
    // Waste for the lead-in is added only until it has been printed, so a repeated check does not
    // charge it twice.
    if (!tag->LeadinPrinted())
        required += tag->Wastage() * (tag->ByLength() ? WasteLength(tag) : FeedAmount(tag));
    const bool log = LogRFData();
    if (log) {
        StockDump(QStringLiteral("Allocate rolls for"), required);
        StockDump(QStringLiteral("numRolls:"), rolls);
    }
    // The box remembers the roll count, and VerifyQuantity and VerifyMaterialFor later take it
    // from there.
    box.SetJobRolls(rolls);
    bool ok = false;
    if (rolls > 1) {
        // Rolls printed side by side must each hold the whole length. For 500 on 2 rolls,
        // remainders of 600, 400 and 700 give the first and the third.
        for (int32_t i = 0; i < box.Count() && box.InUse().Count() < rolls; ++i)
            if (box.Items(i)->Remaining() >= required)
                box.InUse().Add(box.Items(i));
        ok = box.InUse().Count() >= rolls;
        if (!ok)
            message = plat::Format(QStringLiteral("This printout will go over the maximum length for a %d roll print "
                                                  "job.\r\n\r\nYou can reconfigure this job to be shorter or to run "
                                                  "as a single roll output."),
                                   rolls);
    } else {
        const int32_t feed = FeedAmount(tag);
        // One roll follows another until their sum covers the need. For 500 with a feed of 10,
        // remainders of 300, 5 and 400 take the first, leaving 200, skip the second as too short
        // for a page, and finish with the third.
        for (int32_t i = 0; i < box.Count() && required > 0; ++i) {
            TRoll* roll = box.Items(i);
            if (roll->Remaining() < feed)
                continue;
            box.InUse().Add(roll);
            if (log) {
                StockDump(QStringLiteral("Including number"), roll->FNumber);
                StockDump(QStringLiteral("remaining:"), roll->Remaining());
            }
            required -= roll->Remaining();
        }
        ok = box.InUse().Count() > 0;
        if (required > 0)
            message = QStringLiteral("There is insufficient material in this box to print the entire job. You will be "
                                     "prompted to switch rolls and change to a new box as the print run progresses.");
    }
    if (log) {
        StockDump(QStringLiteral("Outcome?"), message);
        StockDump(QStringLiteral("Success?"), StockBoolText(ok));
    }
    if (!ok)
        box.EndUse();
    return ok;
}

// ---------------------------------------------------------------- checks

bool TRFIDUtils::BeginPrinting()
{
    TBusy busy;
    TThermalOptions& o = ProgramThermalOptions();
    auto mounted = std::dynamic_pointer_cast<TMaterial>(o.RFIDTag());
    if (!mounted) {
        auto fresh = std::make_shared<TRFIDTagData>();
        // Stored before it is read so that the options hold a tag from here on. The result of this
        // read does not matter, because the loop reads the card again.
        o.SetRFIDTag(fresh);
        fresh->DoReadData(RFIDReader);
        mounted = fresh;
    } else if (isVozeRuv(mounted.get()) && jobIs(mounted->Software())) {
        return true;
    }
    // A card that keeps failing to read while it seems whole is asked for
    // again rather than read without end.
    int32_t rereads = 0;
    for (;;) {
        // Read into a separate object so that a failed read or a foreign box does not overwrite
        // the current tag.
        TRFIDTagData temp;
        const bool read = temp.DoReadData(RFIDReader);
        const bool forJob = jobIs(temp.Software());
        if (read && forJob) {
            // An existing tag object is updated in place for those who hold it. A material of
            // another kind is replaced by a clone, since temp ends with this turn.
            if (auto* tag = dynamic_cast<TRFIDTagData*>(mounted.get()))
                tag->Assign(temp);
            else
                o.SetRFIDTag(temp.CloneMaterial());
            return true;
        }
        // The counter is tested last, so only failures of a fitting card count. The first two go
        // straight to another read, the third goes on to the prompt, and the count starts again
        // after it.
        if (!read && NamesPresentCard(&temp) && forJob && ++rereads < 3)
            continue;
        rereads = 0;
        mounted = std::dynamic_pointer_cast<TMaterial>(o.RFIDTag());
        // With the ID gone, the card on the reader is not taken for the same tag, an answer that
        // DetectReqChange never accepts.
        if (!forJob)
            mounted->SetTagID(QString());
        const QString part = jobPartNumber();
        mounted->SetSoftware(part);
        bool again = false;
        {
            TStockPollScope poll([this] { return DetectReqChange(); });
            again = StockHost().PutMaterialIn(
                {plat::Format(
                     QStringLiteral("Please put some %s in the printer\r\n\r\nClick OK when ready or Cancel to stop"),
                     part),
                 QStringLiteral("IMPORTANT: Material not detected"), kMaterialError});
        }
        if (!again)
            return false;
    }
}

QString TRFIDUtils::PutSomeText(TMaterial* t)
{
    return plat::Format(QStringLiteral("Please put some %s in the printer\r\n\r\nMaterial %s the printer"),
                        t->Software(), readerHasCard() ? QStringLiteral("changed in") : QStringLiteral("removed from"));
}

bool TRFIDUtils::SwitchBoxPrompt(TMaterial* t, int32_t state)
{
    TStockPollScope poll([this] { return DetectReqChange(); });
    const QString text = state == tcSameTag ? boxSeemsText(*t, QStringLiteral("be empty")) : PutSomeText(t);
    const bool ok = StockHost().PutMaterialIn({text, kPrintingControl, kMaterialError});
    // Written both ways: Cancel stops printing, and OK also clears an earlier abort.
    // VerifyMaterialFor ignores the result and goes by this flag.
    PrintAbort = !ok;
    return ok;
}

bool TRFIDUtils::VerifyMaterial(bool inPrint, bool changeNeeded)
{
    return VerifyMaterialFor(CurrentTag(), inPrint, changeNeeded);
}

bool TRFIDUtils::VerifyMaterialOf(TThermalMaterial& material)
{
    auto current = CurrentTag();
    if (current.get() == &material)
        return VerifyMaterialFor(current, true, false);
    // A driver's own copy (no printer in the print record): checked as it is.
    auto* m = dynamic_cast<TMaterial*>(&material);
    if (!m)
        return false;
    // This shared pointer points to the caller's material but shares only the ownership of the
    // current tag. It does not keep the material alive, so the caller's object must outlast the
    // check.
    return VerifyMaterialFor(std::shared_ptr<TMaterial>(current, m), true, false);
}

bool TRFIDUtils::VerifyMaterialFor(const std::shared_ptr<TMaterial>& held, bool inPrint, bool changeNeeded)
{
    TBusy busy;
    TMaterial* t = held.get();
    if (!t)
        return false;
    // A vozeRuv has no card to compare, so during printing, or with no card on the reader, it is
    // accepted as it stands. Before printing, a card that is present is compared after all.
    if (isVozeRuv(t) && !changeNeeded && (inPrint || !readerHasCard()))
        return true;
    int32_t state = CompareMountedTag(t);
    bool done = state == tcSameTag && !changeNeeded;
    // Ends when the same tag is found with no change asked for, when rolls of a matching box are
    // allocated, or on PrintAbort. An abort already set on entry skips the loop and gives false.
    while (!done && !PrintAbort) {
        if (state == tcSameMaterial) {
            // Taken before the tag is read again, because the number belongs to the job and a
            // fresh box does not know it.
            const int32_t rolls = t->Box().JobRolls();
            auto* tag = dynamic_cast<TRFIDTagData*>(t);
            if (tag) {
                tag->DoReadData(RFIDReader);
            } else {
                // A VozeRuv gives way to the tagged box of the same material.
                auto fresh = std::make_shared<TRFIDTagData>();
                fresh->DoReadData(RFIDReader);
                fresh->Box().SetJobRolls(rolls);
                // From here the options own the fresh tag, and t relies on that once this block
                // ends.
                SetCurrentTag(fresh);
                t = fresh.get();
            }
            // A newly mounted box needs its lead-in again, so AllocateRolls must add that waste to
            // what it reserves.
            t->SetLeadinPrinted(false);
            const int32_t required = CalcRequired(rolls);
            QString message;
            done = AllocateRolls(t, rolls, required, message);
            // Any message stops the job here, even the shortage note that AllocateRolls gives
            // together with a true result.
            if (!message.isEmpty()) {
                StockHost().RollsNotAllocated({message, kPrintingControl, QString()});
                PrintAbort = true;
                done = false;
            }
        } else if (state == tcSameTag) {
            SwitchBoxPrompt(t, state); // only with a change asked for
        } else if (!PrintAbort) {
            if (changeNeeded) {
                SwitchBoxPrompt(t, state);
            } else {
                TStockPollScope poll([this] { return DetectRemount(); });
                // Without its ID the original box, if put back, compares as the same material and
                // not the same tag, so it is read again and its rolls are allocated anew.
                if (state == tcOtherMaterial)
                    t->SetTagID(QString());
                PrintAbort = !StockHost().PutMaterialIn({PutSomeText(t), kPrintingControl, kMaterialError});
            }
        }
        if (!done && !PrintAbort) {
            // The dialogs above may have ended with a different box mounted, so the state must be
            // taken again before the next turn.
            state = CompareMountedTag(t);
            done = state == tcSameTag && !changeNeeded;
        }
    }
    return !PrintAbort;
}

// True lets the caller go on; false means the user gave up waiting, and then PrintAbort is set.
// Without a printer there is nothing to end, and reopen keeps its value.
bool TRFIDUtils::EndPrintJobAndWait(TMaterial* t, bool& reopen)
{
    ThermalPrinter* printer = PrnRec().ThermPR;
    if (!printer)
        return true;
    printer->EndDoc();
    reopen = true;
    const int speedCode = printer->ThermOpts().Speed();
    const int32_t speed = speedCode == 2 ? 508 : speedCode == 3 ? 762 : 1016;
    const TPrnRec& rec = PrnRec();
    const int64_t printed = int64_t(FeedLength(t)) * (rec.PageNumber - rec.FirstPage);
    // Estimated time for the printed length, in milliseconds. 5 pages of 100 at speed 508 give 500
    // * 10100 / 508, rounded to 9941.
    int32_t delay = int32_t(std::llround(double(printed) * 10100.0 / speed));
    const bool log = LogRFData();
    if (log) {
        StockDump(QStringLiteral("WaitForPrinter: page length"), FeedLength(t));
        StockDump(QStringLiteral("muPerSec"), speed);
        StockDump(QStringLiteral("Length printed"), printed);
        StockDump(QStringLiteral("ms delay"), delay);
    }
    bool waiting = true;
    while (waiting && printer->PrintJobActive(true)) {
        printer->WaitForPrinter(delay, true);
        if (!printer->PrintJobActive(true))
            break;
        if (StockHost().KeepWaiting({QStringLiteral("Printing did not complete"),
                                     QStringLiteral("Do you wish to continue to wait?"), QString()})) {
            // The estimate serves for the first wait only; each further wait the user agrees to
            // lasts 5 seconds.
            delay = 5000;
        } else {
            PrintAbort = true;
            reopen = false;
            waiting = false;
        }
    }
    if (log) {
        if (printer->PrintJobActive(true)) {
            t->Dump(QStringLiteral("Print job still active after waiting"));
        } else {
            PrintServices().ProcessMessages(5000);
            t->Dump(QStringLiteral("Waiting for printer to complete was successful"));
        }
    }
    printer->DoClosePrinter();
    return waiting;
}

void TRFIDUtils::ReopenPrintJob()
{
    ThermalPrinter* printer = PrnRec().ThermPR;
    if (!printer)
        return;
    TPrnRec& rec = PrnRec();
    // The new document starts after the page reached, so the next estimate in EndPrintJobAndWait
    // counts only its own pages.
    rec.FirstPage = rec.PageNumber + 1;
    printer->ThermOptsRef().JobName =
        jobPartNumber() + QLatin1Char('-') + plat::FormatDateTime(plat::DefaultFormatSettings().LongTimeFormat, plat::Time());
    // Cleared before opening, so that nothing sent to the closed document is taken as the new
    // one's last setup.
    LastSetupSent.clear();
    printer->DoOpenPrinter(true, true, true);
    if (TThermalMaterial* tag = printer->ThermOpts().GetRFIDTag())
        tag->SetLeadinPrinted(false);
}

// Checks the amount before a job and again while it prints, going round once more after a change
// of box. The local reopen records that the document was closed for a change; it is opened again
// only at the end and only if printing goes on.
bool TRFIDUtils::VerifyQuantity(bool inPrint)
{
    TBusy busy;
    bool ok = true;
    bool reopen = false;
    QString message;
    for (;;) {
        std::shared_ptr<TMaterial> held = CurrentTag();
        TMaterial* t = held.get();
        if (!t)
            break;
        TBox& box = t->Box();
        const int32_t required = CalcRequired(box.JobRolls());
        if (LogRFData()) {
            StockDump(QStringLiteral("Check remaining Qty"), t->OrderCode());
            StockDump(QStringLiteral("Remaining material"), unitAmount(*t, t->Remaining() + t->AbsQty() - t->Quantity()));
            StockDump(QStringLiteral("Required"), required);
            StockDump(QStringLiteral("Qty"), t->Quantity());
            StockDump(QStringLiteral("buffer%"), QStringLiteral("%1.%2").arg(t->Buffer() / 10).arg(t->Buffer() % 10));
            StockDump(QStringLiteral("AbsQty"), t->AbsQty());
        }
        // Nothing is left to print, so a document already closed is not opened again.
        if (inPrint && required == 0)
            return ok;
        // Before printing this is only a trial, so the rolls are released at once. A shortage
        // message from it is kept and replaces the general text of the question below.
        if (!inPrint && box.InUse().Count() == 0) {
            if (AllocateRolls(t, box.JobRolls(), required, message)) {
                box.EndUse();
            } else if (!(ok = VerifyMaterial(false, true))) {
                break;
            }
            // VerifyMaterial may have put another tag object in the options; the old pointer would
            // go on describing the previous box.
            held = CurrentTag();
            t = held.get();
        }
        bool first = false;
        // CycleRolls stands before the roll count so that it runs at every check during printing.
        // Stopping to mount the next roll concerns single-roll jobs only.
        if (inPrint && t->Box().CycleRolls(FeedAmount(t)) && t->Box().JobRolls() == 1) {
            if (!reopen)
                ok = EndPrintJobAndWait(t, reopen);
            // No roll left in use means the box is used up, so a change is demanded; otherwise the
            // next roll comes from the same box.
            if (ok && t->Box().InUse().Count() == 0) {
                ok = VerifyMaterial(true, true);
                first = ok;
                held = CurrentTag();
                t = held.get();
            }
            if (ok && t->Box().InUse().Count() > 0 && t->Box().Count() > 1)
                ok = t->Box().RollMountPrompt(t->Software(), false, first);
            if (!ok) {
                reopen = false;
                break;
            }
        }
        const QString header = QStringLiteral("Not enough material");
        const bool runOut = t->TotalUsed() >= t->AbsQty();
        // Before printing a shortage is raised in advance. During printing it is let pass until
        // the box has reached AbsQty.
        if (t->Box().EnoughLeft(required) || (inPrint && !runOut))
            break;
        if (LogRFData())
            t->Dump(runOut ? QStringLiteral("Run out") : QStringLiteral("Not EnoughLeft"));
        if (message.isEmpty())
            message = boxSeemsText(*t, runOut ? QStringLiteral("be empty")
                                              : QStringLiteral("not have enough material ") +
                                                    (inPrint ? QStringLiteral("left") : QStringLiteral("for this job")));
        // The pages already sent must finish before the user touches the material. Testing reopen
        // keeps a document from being ended twice.
        if (inPrint && !reopen && !PrintAbort)
            ok = EndPrintJobAndWait(t, reopen);
        // An empty box or a job on several rolls gets only continue or cancel; a single roll with
        // material left may also be changed early.
        const bool several = runOut || t->Box().JobRolls() > 1;
        TShortMaterial choice = TShortMaterial::Cancel;
        {
            // Left empty, the poller watches for nothing. Only a tagged box has a card whose
            // change can be noticed during the question.
            TStockPoll poller;
            if (t->Source() == TMaterialRFID && several)
                poller = [this] { return DetectReqChange(); };
            TStockPollScope poll(poller);
            if (!PrintAbort) {
                const TUserMessage asked{message, header, thermalCaption(*t)};
                if (several)
                    choice = StockHost().ContinueShort(asked) ? TShortMaterial::Continue : TShortMaterial::Cancel;
                else
                    choice = StockHost().ContinueOrChange(asked);
            }
        }
        if (choice == TShortMaterial::Cancel || PrintAbort) {
            ok = false;
            break;
        }
        if (choice == TShortMaterial::Change || runOut) {
            if (VerifyMaterial(inPrint, runOut)) {
                held = CurrentTag();
                t = held.get();
                ok = t->Box().RollMountPrompt(t->Software(), false, false);
                // A box changed by choice, or a roll not confirmed, sends the check round again
                // with new amounts and no old message. Continuing after a run-out with the roll
                // confirmed ends the check here.
                if (choice == TShortMaterial::Change || !ok) {
                    message.clear();
                    continue;
                }
                break;
            }
            ok = false;
            {
                TStockPollScope poll([this] { return DetectReqChange(); });
                if (!StockHost().MaterialChanged({QStringLiteral("Change the material in the printer for more of the "
                                                                 "same type \r\n\r\nClick Yes when ready to proceed"),
                                                  QStringLiteral("Change material"), thermalCaption(*t)}))
                    PrintAbort = true;
            }
            if (CompareMountedTag(GetCurrentTag()) == tcSameMaterial)
                VerifyMaterial(inPrint, runOut);
            if (!PrintAbort) {
                message.clear();
                continue;
            }
        }
        break;
    }
    // A failed check always ends in PrintAbort, and an abort set earlier is kept, so the document
    // is reopened only when printing really continues.
    PrintAbort = PrintAbort || !ok;
    if (!PrintAbort && reopen)
        ReopenPrintJob();
    return ok;
}
