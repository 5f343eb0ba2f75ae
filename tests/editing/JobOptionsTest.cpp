// The job and template file commands over the real job model: names and
// checks before a write, the swap of the current job on open (and back on a
// failed one), the fine tune after a load, the template save refusals, the
// template information boxes and the brick grid test.
#include "tests/editing/EditingTestSupport.h"

#include "document/JobInfo.h"
#include "document/LabSet.h"
#include "document/TmpSet.h"
#include "editing/EdObj.h"
#include "editing/JobOptions.h"
#include "foundation/CrashFields.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

using namespace edtest;

namespace {

// Adds one helper to the shared fixture. It makes a job current and returns it, so a test can
// create, install and keep a job in one statement. The helper does not delete the job it
// displaces.
class JobOptionsTest : public EditingTest {
protected:
    TJobSet* current(TJobSet* job)
    {
        SetCurrentJob(job);
        return job;
    }
};

// CleanFileName trims the ends and swaps characters one for one: full stop to comma, slash to
// caret, angle to square brackets, backslash to tilde, bar to exclamation mark, colon to
// underscore. In the second text double quotes become single ones, and the tab, the accented
// letter and the euro sign become underscores, while the pound and not signs stay.
TEST(FileNames, CleanFileNameAndNameWithoutExtension)
{
    EXPECT_EQ(CleanFileName(QStringLiteral(" a.b/c<d>e\\f|g:h ")), QStringLiteral("a,b^c[d]e~f!g_h"));
    EXPECT_EQ(CleanFileName(QStringLiteral("*?\"x\"\t\u00A3\u00AC\u00E9\u20AC")),
              QStringLiteral("*?'x'_\u00A3\u00AC__"));
    // Only a full stop in the last path part counts: "/jobs.d/rack" keeps "rack" whole although
    // its folder name has one.
    const struct {
        const char* path;
        const char* name;
    } cases[] = {{"/jobs/rack.qzj", "rack"},
                 {"/jobs/rack", "rack"},
                 // The last full stop ends the name: the doubled extension
                 // never shortens to another job's name.
                 {"/jobs/backup.qzj.old.qzj", "backup.qzj.old"},
                 {"/jobs.d/rack", "rack"},
                 {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(FileNameWithoutExt(QString::fromUtf8(c.path)), QString::fromUtf8(c.name)) << c.path;
}

TEST(SettingTexts, BooleansAndUnits)
{
    EXPECT_EQ(BoolToTrueFalse(true), QStringLiteral("True"));
    EXPECT_EQ(BoolToTrueFalse(false), QStringLiteral("False"));
    // Case and a trailing space do not matter, and the single letter is enough. Other usual words
    // for true, such as "yes" or "1", read as false.
    for (const char* t : {"True", "t", "TRUE "})
        EXPECT_TRUE(TrueFalseToBool(QString::fromLatin1(t))) << t;
    for (const char* t : {"", "False", "yes", "1"})
        EXPECT_FALSE(TrueFalseToBool(QString::fromLatin1(t))) << t;
    EXPECT_EQ(UnitsNameToCode(QStringLiteral("inches")), 0);
    EXPECT_EQ(UnitsNameToCode(QStringLiteral("Imperial")), 0);
    EXPECT_EQ(UnitsNameToCode(QStringLiteral("millimeters")), 2);
    // An empty units name falls back to millimetres.
    EXPECT_EQ(UnitsNameToCode(QString()), 2);
}

// Runs WriteJobFile over good and bad names. A success must set the shell's job name and log
// nothing; a refusal must leave the name alone and log exactly one line with its code.
TEST_F(JobOptionsTest, WriteJobFileChecksNameFolderAndExtension)
{
    current(MakeLabelJob());
    // Leaves an existing file without an extension. That is what WriteJobFile treats as a locked
    // job: "plain" has no extension either, but does not exist yet and is written.
    QFile(path(QStringLiteral("locked"))).open(QIODevice::WriteOnly);
    const struct {
        QString given;
        bool ok;
        int code;
        QString written;
    } cases[] = {
        {path(QStringLiteral("rack.QZJ")), true, 0, path(QStringLiteral("rack.qzj"))},
        {path(QStringLiteral("rack.txt")), false, 15, QString()},
        {path(QStringLiteral("locked")), false, 12, QString()},
        {path(QStringLiteral("plain")), true, 0, path(QStringLiteral("plain"))},
        {path(QStringLiteral("missing/rack.qzj")), false, 7, QString()},
        {path(QStringLiteral(".qzj")), false, 6, QString()},
        {path(QStringLiteral("backup.qzj.old.qzj")), true, 0, path(QStringLiteral("backup.qzj.old.qzj"))},
    };
    for (const auto& c : cases) {
        // A marker name tells a refusal that leaves the shell alone from one that clears or
        // changes its name.
        shell.SetJobFullFileName(QStringLiteral("unchanged"));
        const QStringList before = newLogLines();
        EXPECT_EQ(WriteJobFile(c.given), c.ok) << c.given.toStdString();
        // Lines logged by earlier cases are skipped by count, so what remains belongs to this
        // call.
        const QStringList added = newLogLines().mid(before.size());
        if (c.ok) {
            EXPECT_EQ(shell.JobFullFileName(), c.written);
            EXPECT_TRUE(QFileInfo(c.written).isFile());
            EXPECT_TRUE(added.isEmpty());
        } else {
            EXPECT_EQ(shell.JobFullFileName(), QStringLiteral("unchanged"));
            ASSERT_EQ(added.size(), 1) << c.given.toStdString();
            EXPECT_TRUE(added[0].contains(QStringLiteral("(%1): ").arg(c.code))) << added[0].toStdString();
        }
    }
    EXPECT_EQ(prompts.filter(QStringLiteral("Invalid job file extension \".txt\"")).size(), 1);
    EXPECT_EQ(prompts.filter(QStringLiteral("Cannot overwrite a locked job.")).size(), 1);
    // The doubled name never landed on "backup.qzj".
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("backup.qzj"))));
}

// QuerySaveJob returns whether the caller may go on to replace the job. An unchanged job and the
// answer No let it go on, Cancel stops it, and Yes saves first.
TEST_F(JobOptionsTest, QuerySaveJobAsksWheneverTheJobChanged)
{
    TJobSet* job = current(MakeLabelJob());
    // The job must have no counters, or the question below would not show that a change alone is
    // enough to ask.
    ASSERT_EQ(job->NumOfCounters(), 0);
    job->SetAltered(false);
    EXPECT_TRUE(QuerySaveJob());
    EXPECT_TRUE(prompts.isEmpty()) << "an unchanged job is not asked about";

    // Changed without counters: still asked (No keeps the job as it is).
    job->SetAltered(true);
    answers = {plat::mrNo};
    EXPECT_TRUE(QuerySaveJob());
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(headers.last(), QStringLiteral("Save current job first"));

    answers = {plat::mrCancel};
    EXPECT_FALSE(QuerySaveJob());

    // Yes on a job that has a file writes it there.
    const QString file = WriteJob(*job, path(QStringLiteral("asked.qzj")));
    shell.SetJobFullFileName(file);
    // The written job is replaced by an empty file, so a size above zero afterwards can only come
    // from QuerySaveJob writing it again.
    QFile::remove(file);
    QFile(file).open(QIODevice::WriteOnly); // exists: the overwrite question
    job->SetAltered(true);
    answers = {plat::mrYes};
    EXPECT_TRUE(QuerySaveJob());
    EXPECT_EQ(headers.last(), QStringLiteral("Job has changed"));
    EXPECT_GT(QFileInfo(file).size(), 0);
    EXPECT_FALSE(job->GetAltered());
}

// Opens a job whose template has a fine tune file and follows the whole swap: new job object,
// shifts from the fine tune, emptied selection, views switched on, crash field and information
// boxes filled.
TEST_F(JobOptionsTest, OpenedJobCarriesFineTuneAndReplacesTheOldOne)
{
    // This job serves only to make the file and is not made current, so the test owns it. Its
    // application name is the one that loading renames.
    std::unique_ptr<TJobSet> source(MakeLabelJob(QStringLiteral("General Labelling")));
    const QString templateFile = path(QStringLiteral("wrap.qzt"));
    // The template file itself is not created. Its path alone leads to the fine tune, which has
    // the same name with the extension .qzf.
    source->JobInfo->SetJobInfo_Template_FullFileName(templateFile);
    // These shifts differ from the fine tune on purpose. Were they kept and added to it, the left
    // shift would come out as 1100 and the height shift as 360 instead of 1000 and 400.
    source->TemplateSet->SetTemplatemuLeftShift(100);
    source->TemplateSet->SetTemplatemuHeightShift(-40);
    const QString jobFile = WriteJob(*source, path(QStringLiteral("opened.qzj")));
    // The fine tune lies beside the template file.
    {
        TFineTune fine;
        fine.SetmuLeftShift(1000);
        fine.SetmuTopShift(2000);
        fine.SetmuWidthShift(300);
        fine.SetmuHeightShift(400);
        QFile f(path(QStringLiteral("wrap.qzf")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(fine.ToFileBytes());
    }

    TJobSet* old = current(MakeLabelJob());
    old->SetAltered(false);
    TSelectedBricks selection(nullptr);
    // The selection refers to a brick of the old job, so it must be emptied when that job is
    // replaced; otherwise it would point into a job no longer in use.
    selection.Add({old->TemplateSet->CutTemplateList->GetBrick(0), nullptr}, false);
    shell.selection = &selection;
    // The spy must exist before the file is opened, because it counts only signals sent after its
    // creation.
    QSignalSpy loaded(&JobEvents(), &TJobEvents::JobLoaded);

    ASSERT_TRUE(OpenJobFile(jobFile));
    TJobSet* job = CurrentJob();
    ASSERT_NE(job, old);
    EXPECT_EQ(shell.JobFullFileName(), jobFile);
    TTemplateSet* ts = job->TemplateSet;
    // A file of this version keeps no pending adjustment of its own (the
    // load clears them): the shifts are the fine tune's.
    EXPECT_EQ(ts->FTemplatemuLeftShift, 1000);
    EXPECT_EQ(ts->FTemplatemuTopShift, 2000);
    EXPECT_EQ(ts->FTemplatemuWidthShift, 300);
    EXPECT_EQ(ts->FTemplatemuHeightShift, 400);
    // Applying the fine tune and renaming the application do not count as changes by the user, so
    // closing the job at once raises no save question.
    EXPECT_FALSE(job->GetAltered());
    EXPECT_EQ(selection.GetCount(), 0) << "the old job's selection is dropped";
    EXPECT_GE(loaded.count(), 1);
    EXPECT_TRUE(shell.calls.contains(QStringLiteral("ViewPrePrinting(on)")));
    EXPECT_TRUE(shell.calls.contains(QStringLiteral("ViewLabels(on)")));
    EXPECT_EQ(CrashAdditionalFields().value(QStringLiteral("Template")), templateFile);
    // The boxes show the renamed application, and the job keeps it.
    EXPECT_EQ(shell.GetTemplateInfo().Application, QStringLiteral("Equipment Labelling"));
    EXPECT_EQ(ts->FAPP, QStringLiteral("Equipment Labelling"));
    EXPECT_EQ(shell.GetTemplateInfo().OrderCode, QStringLiteral("QZ-5030"));
    EXPECT_EQ(job->NumOfLabelBricks(), 2);
    // The shell holds a plain pointer to the local selection, which must be cleared before the
    // selection goes out of scope.
    shell.selection = nullptr;
}

// A failed open must put back everything it may have touched: the current job, its file name, its
// contents and the crash field naming its template.
TEST_F(JobOptionsTest, DamagedFileKeepsThePreviousJobAndName)
{
    TJobSet* old = current(MakeLabelJob());
    old->SetAltered(false);
    shell.SetJobFullFileName(QStringLiteral("/jobs/previous.qzj"));
    CrashAdditionalFields()[QStringLiteral("Template")] = QStringLiteral("old.qzt");
    old->JobInfo->SetJobInfo_Template_FullFileName(QStringLiteral("old.qzt"));
    old->SetAltered(false);
    const QString bad = path(QStringLiteral("bad.qzj"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("TPF0 this is no job at all");
    }
    // One file exists but cannot be read as a job, the other does not exist. Both failures must
    // end in the same state.
    for (const QString& name : {bad, path(QStringLiteral("absent.qzj"))}) {
        EXPECT_FALSE(OpenJobFile(name)) << name.toStdString();
        // It is the same job object that comes back, not a copy, so pointers held elsewhere remain
        // valid.
        EXPECT_EQ(CurrentJob(), old);
        EXPECT_EQ(shell.JobFullFileName(), QStringLiteral("/jobs/previous.qzj"));
        EXPECT_EQ(CurrentJob()->NumOfLabelBricks(), 2);
        EXPECT_EQ(CrashAdditionalFields().value(QStringLiteral("Template")), QStringLiteral("old.qzt"));
    }
}

// Takes a template through two refusals, a successful save and an open into another job. The order
// matters: each refusal is cleared before the next step, so each check meets just one obstacle.
TEST_F(JobOptionsTest, TemplateSaveRefusalsAndRoundTrip)
{
    TJobSet* job = current(MakeLabelJob());
    shell.SetTemplateFullFileName(path(QStringLiteral("stock.qzt")));
    ShowTemplateInfo();

    // A pending shift stops the save with code 13, and no file is created. Setting it back to 0
    // below removes this obstacle.
    job->TemplateSet->SetTemplatemuTopShift(250);
    EXPECT_FALSE(fnTemplateSaveSuccessful());
    EXPECT_TRUE(newLogLines().join(u'|').contains(QStringLiteral("(13): Cannot save template fine adjustments")));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("stock.qzt"))));

    job->TemplateSet->SetTemplatemuTopShift(0);
    // The boxes are copied, two are blanked and the copy is handed back. The refusal then names
    // both blank fields in one message and leaves out the filled one.
    TTemplateInfoBoxes boxes = shell.GetTemplateInfo();
    boxes.Type.clear();
    boxes.OrderCode.clear();
    shell.SetTemplateInfo(boxes);
    EXPECT_FALSE(fnTemplateSaveSuccessful());
    EXPECT_TRUE(prompts.last().contains(QStringLiteral("Type Field blank")));
    EXPECT_TRUE(prompts.last().contains(QStringLiteral("Order code Field blank")));
    EXPECT_FALSE(prompts.last().contains(QStringLiteral("Application Field blank")));

    // Fills the boxes from the job again. This works because the refused save did not carry the
    // blanks over into the job.
    ShowTemplateInfo();
    ASSERT_TRUE(fnTemplateSaveSuccessful());
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("stock.qzt"))).isFile());

    // The saved template opens into another job.
    TJobSet* other = current(new TJobSet(nullptr));
    delete job;
    // The name is cleared first, so that finding it again below proves OpenTemplate set it.
    shell.SetTemplateFullFileName(QString());
    ASSERT_TRUE(OpenTemplate(path(QStringLiteral("stock.qzt")), false));
    EXPECT_EQ(other->TemplateSet->CutTemplateList->Count(), 2);
    EXPECT_EQ(other->PapermuWidth(), 210000);
    EXPECT_EQ(shell.TemplateFullFileName(), path(QStringLiteral("stock.qzt")));
    EXPECT_EQ(CrashAdditionalFields().value(QStringLiteral("Template")), path(QStringLiteral("stock.qzt")));

    EXPECT_FALSE(OpenTemplate(path(QStringLiteral("none.qzt")), false));
    // A failed template open removes the crash field. This differs from a failed job open, which
    // brings the old value back.
    EXPECT_FALSE(CrashAdditionalFields().contains(QStringLiteral("Template")));
}

// The proposed name: the job's own, else its description's; a job with
// neither gets no name at all, never the bare extension.
TEST_F(JobOptionsTest, SaveAsProposesTheJobNameElseTheDescriptionElseNothing)
{
    struct Case {
        const char* file;
        const char* description;
        const char* proposed;
    };
    // The last case holds only blanks in both texts, which count as empty: no name is proposed,
    // not even one made of spaces.
    for (const Case c : {Case{"/jobs/rack.qzj", "East", "rack.qzj"}, Case{"", "East", "East.qzj"},
                         Case{"", "", ""}, Case{" ", "  ", ""}}) {
        SCOPED_TRACE(std::string(c.file) + "|" + c.description);
        TJobSet* job = current(MakeLabelJob());
        shell.SetJobFullFileName(QLatin1String(c.file));
        job->JobInfo->FJobDescription = QLatin1String(c.description);
        // The proposed name may rightly be empty, so a marker is needed to tell an empty proposal
        // from a dialog that was not shown.
        shell.lastProposedName = QStringLiteral("(not asked)");
        // The shell has no file to answer with, which stands for a cancelled dialog. The save
        // reports false, but the proposed name has been recorded by then.
        EXPECT_FALSE(SaveJobAsDialog());
        EXPECT_EQ(shell.lastProposedName, QLatin1String(c.proposed));
    }
}

TEST_F(JobOptionsTest, SaveAsProposesTheCleanedDescriptionInTheJobFolder)
{
    TJobSet* job = current(MakeLabelJob());
    job->JobInfo->FJobDescription = QStringLiteral("Rack 1/2: east");
    EXPECT_FALSE(SaveJobAsDialog());
    // The description passes through the same cleaning as CleanFileName: the slash in "1/2"
    // becomes a caret and the colon an underscore.
    EXPECT_EQ(shell.lastProposedName, QStringLiteral("Rack 1^2_ east.qzj"));
    EXPECT_TRUE(shell.lastDialogFolder.endsWith(QStringLiteral("Job Data/")));
    // The folder must already exist when the dialog opens, not merely be named.
    EXPECT_TRUE(QFileInfo(shell.lastDialogFolder).isDir());

    shell.saveAnswer = path(QStringLiteral("east.qzj"));
    // The job has no file yet, so this save goes through the dialog and takes the answer set
    // above. From then on the job folder is the folder of that file.
    ASSERT_TRUE(SaveCurrentJob());
    EXPECT_EQ(shell.JobFullFileName(), path(QStringLiteral("east.qzj")));
    EXPECT_EQ(GetJobFolder(), dir() + QLatin1Char('/'));
    // An existing file is overwritten only after Yes.
    answers = {plat::mrCancel};
    EXPECT_FALSE(SaveJobAsDialog());
    EXPECT_EQ(prompts.last(), QStringLiteral("Overwrite previously saved job?"));

    // A patch-panel job's companion file follows its saves.
    QStringList companions;
    // The writer stands in for the real one and notes each file name it is given. It refers to a
    // local list, so it has to be taken out again at the end of the test.
    SetJobCompanionWriter([&](TJobSet&, const QString& f) {
        companions << f;
        return true;
    });
    ASSERT_TRUE(SaveCurrentJob());
    EXPECT_TRUE(companions.isEmpty()) << "not a panel job";
    // The part number is what turns this into a panel job. The same save that called no writer
    // before now calls it once, with the job's own file name.
    job->SetQzPartNum(QStringLiteral("Qz-PP24"));
    ASSERT_TRUE(SaveCurrentJob());
    EXPECT_EQ(companions, QStringList{path(QStringLiteral("east.qzj"))});
    SetJobCompanionWriter({});
}

// A job never saved asks for its name at its first save, also under a
// name a command gave it (printing names the job): another job's file of
// that name is never overwritten without the question. Its own file is.
TEST_F(JobOptionsTest, AJobNeverSavedAsksForItsNameAtItsFirstSave)
{
    // Gives the whole content, or nothing if the file cannot be opened. The check for an empty
    // result below keeps the later comparisons from matching two failed reads.
    auto bytes = [](const QString& f) {
        QFile file(f);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QString a = path(QStringLiteral("panel A.qzj"));
    TJobSet* jobA = current(MakeLabelJob());
    jobA->JobInfo->FJobDescription = QStringLiteral("A");
    shell.saveAnswer = a;
    ASSERT_TRUE(SaveCurrentJob());
    const QByteArray savedA = bytes(a);
    ASSERT_FALSE(savedA.isEmpty());
    // Its own file again: no dialog.
    shell.lastProposedName = QStringLiteral("(not asked)");
    jobA->SetAltered(true);
    ASSERT_TRUE(SaveCurrentJob());
    EXPECT_EQ(shell.lastProposedName, QStringLiteral("(not asked)"));

    TJobSet* jobB = current(MakeLabelJob());
    // The first job can go now that another is current; only its file is needed from here on.
    delete jobA;
    jobB->JobInfo->FJobDescription = QStringLiteral("B");
    shell.SetJobFullFileName(a); // as the print command names a job never saved
    jobB->SetAltered(true);
    shell.saveAnswer.clear();
    EXPECT_FALSE(SaveCurrentJob()); // the dialog was cancelled
    // The name held by the shell is proposed before the description, so "B" does not appear
    // although the job carries it.
    EXPECT_EQ(shell.lastProposedName, QStringLiteral("panel A.qzj"));
    EXPECT_EQ(bytes(a), savedA);
    // Chosen in the dialog, the existing file is still asked about.
    shell.saveAnswer = a;
    answers = {plat::mrNo};
    EXPECT_FALSE(SaveCurrentJob());
    EXPECT_EQ(prompts.last(), QStringLiteral("Overwrite previously saved job?"));
    EXPECT_EQ(bytes(a), savedA);
    // The save question before another job: Yes asks for the name too.
    shell.saveAnswer.clear();
    shell.lastProposedName = QStringLiteral("(not asked)");
    answers = {plat::mrYes};
    // Yes leads to the name dialog, and cancelling that makes the whole query fail. The caller
    // must then keep the job, since it is still not saved.
    EXPECT_FALSE(QuerySaveJob());
    EXPECT_EQ(prompts.last(), QStringLiteral("Save unsaved job?"));
    EXPECT_EQ(shell.lastProposedName, QStringLiteral("panel A.qzj"));
    EXPECT_EQ(bytes(a), savedA);
}

// DetectBrickGrid accepts a full grid of equal bricks at an even pitch, fills in its measures and
// puts the caller's list in reading order. The refusals each break one of these conditions.
TEST(BrickGrid, RegularGridsInAnyOrderAndRefusals)
{
    auto make = [](int32_t l, int32_t t, int32_t w = 50000, int32_t h = 30000) {
        auto* b = new TCutTemplate;
        b->FmuLeft = l;
        b->FmuTop = t;
        b->FmuWidth = w;
        b->FmuHeight = h;
        return b;
    };
    // Owns the bricks for the whole test. The lists hold plain pointers, and some bricks appear in
    // more than one of them.
    std::vector<std::unique_ptr<TBrick>> keep;
    auto list = [&](std::initializer_list<TBrick*> bricks) {
        std::vector<TBrick*> v(bricks);
        for (TBrick* b : bricks)
            keep.emplace_back(b);
        return v;
    };
    TBrick* tl = make(0, 0);
    TBrick* tr = make(60000, 0);
    TBrick* bl = make(0, 40000);
    TBrick* br = make(60000, 40000);
    std::vector<TBrick*> grid = list({br, tl, bl, tr});
    TBrickGrid g;
    ASSERT_TRUE(DetectBrickGrid(grid, g));
    // The list itself has been sorted, row by row and left to right within a row.
    EXPECT_EQ(grid, (std::vector<TBrick*>{tl, tr, bl, br}));
    EXPECT_EQ(g.Left, 0);
    EXPECT_EQ(g.Top, 0);
    EXPECT_EQ(g.Width, 50000);
    EXPECT_EQ(g.Height, 30000);
    // A gap is the pitch less the brick size: 60000 - 50000 = 10000 across and 40000 - 30000 =
    // 10000 down.
    EXPECT_EQ(g.HGap, 10000);
    EXPECT_EQ(g.VGap, 10000);
    EXPECT_EQ(g.Columns, 2);
    EXPECT_EQ(g.Rows, 2);

    // Three corners of a two by two grid: the sizes and pitches fit, but one place is empty.
    std::vector<TBrick*> three{tr, bl, tl};
    EXPECT_FALSE(DetectBrickGrid(three, g));
    auto* label = new TLabelBrick;
    keep.emplace_back(label);
    std::vector<TBrick*> mixed{tl, label};
    EXPECT_FALSE(DetectBrickGrid(mixed, g));
    std::vector<TBrick*> sizes = list({make(0, 0), make(60000, 0, 40000)});
    EXPECT_FALSE(DetectBrickGrid(sizes, g));
    std::vector<TBrick*> uneven = list({make(0, 0), make(60000, 0), make(125000, 0)});
    EXPECT_FALSE(DetectBrickGrid(uneven, g)) << "a pitch off by 5 mm";
    // The second step is 60001 against a first of 60000, which still counts as even.
    std::vector<TBrick*> row = list({make(0, 0), make(60000, 0), make(120001, 0)});
    ASSERT_TRUE(DetectBrickGrid(row, g)) << "within 1 micrometre";
    EXPECT_EQ(g.Columns, 3);
    // A single row has no vertical pitch to derive a gap from, so the gap is 0.
    EXPECT_EQ(g.VGap, 0);
    std::vector<TBrick*> none;
    EXPECT_FALSE(DetectBrickGrid(none, g));
}

} // namespace

namespace {

// Checks that the normal bounds of a window that is not minimised are its geometry, and that a
// minimised position set on it can be read back.
TEST(WindowPlacement, NormalBoundsAndTheKeptMinimisedPosition)
{
    QWidget w;
    w.setGeometry(40, 50, 300, 200);
    w.show();
    int l = 0, t = 0, wd = 0, h = 0;
    GetWindowNormalBounds(&w, l, t, wd, h);
    EXPECT_EQ(QRect(l, t, wd, h), w.geometry());
    SetWindowMinPosition(&w, 7, 9);
    EXPECT_FALSE(w.isVisible()) << "the caller shows it again";
    int x = 0, y = 0;
    // The position is read while the window is still hidden, so it must be kept apart from the
    // window's visible state.
    GetWindowMinPosition(&w, x, y);
    EXPECT_EQ(QPoint(x, y), QPoint(7, 9));
}

} // namespace

namespace {

// A recording shell whose template browser answers at once with a file set by the test. An empty
// answer stands for a cancelled browser.
class BrowserShell : public RecordingShell {
public:
    QString browserAnswer;
    bool BrowserExecute(QString& currentFile) override
    {
        currentFile = browserAnswer;
        return !browserAnswer.isEmpty();
    }
};

// Makes a job from a browsed template, first with a file that does not exist and then with a real
// one, and finally opens the same file as a template to show how the two commands differ.
TEST_F(JobOptionsTest, NewJobFromTheBrowserAndBackOnFailure)
{
    std::unique_ptr<TJobSet> source(MakeLabelJob());
    const QString stock = path(QStringLiteral("browsed.qzt"));
    ASSERT_TRUE(source->SaveTemplateSet(stock));
    BrowserShell browser;
    // Replaces the fixture's shell for this test. The browser is a local object, so the fixture's
    // shell has to be put back before the test ends.
    SetEditingShell(&browser);
    // An earlier template name is set so that the check for an empty name below proves the command
    // cleared it.
    browser.SetTemplateFullFileName(QStringLiteral("earlier.qzt"));
    TJobSet* old = current(MakeLabelJob());

    browser.browserAnswer = path(QStringLiteral("absent.qzt"));
    EXPECT_FALSE(NewJobFromTemplate());
    EXPECT_EQ(CurrentJob(), old);

    browser.browserAnswer = stock;
    ASSERT_TRUE(NewJobFromTemplate());
    TJobSet* made = CurrentJob();
    EXPECT_NE(made, old);
    EXPECT_EQ(made->TemplateSet->CutTemplateList->Count(), 2);
    // The source job had label bricks, but only its template set was saved, so the new job has the
    // two cut templates and no labels.
    EXPECT_EQ(made->NumOfLabelBricks(), 0);
    EXPECT_TRUE(browser.TemplateFullFileName().isEmpty()) << "a catalogue template names no file";
    EXPECT_FALSE(made->GetAltered());

    // A template file opened as such switches template mode on.
    ASSERT_TRUE(OpenTemplateFile(stock));
    EXPECT_TRUE(browser.GetTemplateMode());
    EXPECT_EQ(browser.TemplateFullFileName(), stock);
    SetEditingShell(&shell);
}

} // namespace
