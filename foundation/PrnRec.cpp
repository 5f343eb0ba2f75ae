/*
 * Holds the process-wide print record, the scopes that swap it, unit conversions and the hand-over
 * between program instances. Drawing code reads the record through PrnRec(), so TPrnRecStack
 * copies a caller's record into it and copies the result back afterwards. The pixel conversions
 * use that record's DPI, so their results depend on which record is current. For a second start,
 * HandOverToRunningInstance sends the arguments, and the listener in the running instance filters
 * them before queueing them for its handler.
 */
#include "foundation/PrnRec.h"

#include "foundation/FieldDefs.h"
#include "foundation/Features.h"
#include "foundation/Utils.h"
#include "foundation/regutils.h"
#include "platform/ipc/LocalInstance.h"
#include "platform/rtl/Rtl.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <memory>

namespace {

TAllLinesQuery& allLinesQuery()
{
    static TAllLinesQuery q;
    return q;
}

// A setting that is absent counts as off.
bool optionFlag(const QString& name)
{
    return ReadRegInteger(0, QStringLiteral("settings\\Options"), name, 0) != 0;
}

std::unique_ptr<plat::InstanceServer>& listener()
{
    static std::unique_ptr<plat::InstanceServer> server;
    return server;
}

} // namespace

QString MainWindowClass()
{
    return QStringLiteral("TFormMain");
}

TPrnRec& PrnRec()
{
    static TPrnRec rec;
    return rec;
}

void SetAllLinesQuery(TAllLinesQuery query)
{
    allLinesQuery() = std::move(query);
}

void InitPrnRec(TPrnRec& rec)
{
    rec.Canvas = nullptr;
    rec.X1 = rec.Y1 = rec.X2 = rec.Y2 = rec.CX = 0;
    rec.ScaleX = rec.ScaleY = 1.0;
    rec.PageNumber = 0;
    rec.LastPage = 0;
    rec.CollatePrints = 1;
    rec.ListName.clear();
    rec.ListBGColor = plat::clWhite;
    rec.ListOutlineColor = plat::RGB(128, 128, 128);
    rec.ListTextColor = plat::clBlack;
    rec.ShowText = rec.ListView = true;
    rec.Value = 0;
    rec.StepValue = 1;
    rec.RepeatValue = 1;
    rec.ShowFieldOutline = false;
    rec.ShowTemplates = rec.ShowLabelOutlines = rec.ShowLabels = true;
    rec.PrinterMode = false;
    rec.ShowAllBuilds = true;
    rec.PrintPageInfo = false;
    rec.ShowPrePrinting = true;
    rec.ShowPrePrintOutlines = false;
    // These options are read again at each reset, so a changed setting takes effect with the next
    // InitPrnRec.
    rec.Underline6 = optionFlag(QStringLiteral("Underline6"));
    rec.Underline8 = optionFlag(QStringLiteral("Underline8"));
    rec.Underline9 = optionFlag(QStringLiteral("Underline9"));
    rec.SubZero = optionFlag(QStringLiteral("SubZero"));
    rec.MinY = rec.MaxX = rec.MaxY = 0;
    // The first source that applies decides: the feature switch, then an installed query even if
    // it answers false, and the stored option only when there is no query.
    if (HasFeature(swAllLines))
        rec.AllLines = true;
    else if (allLinesQuery())
        rec.AllLines = allLinesQuery()();
    else
        rec.AllLines = optionFlag(QStringLiteral("AllLines"));
    rec.ShowLines = true;
    rec.ThermPR = nullptr;
}

PLAT_DEFINE_CLASS(TFontWrapper)

void TFontWrapper::declareProperties(plat::PropertyTable<TFontWrapper>& p)
{
    p.object("Font", [](const TFontWrapper& w) -> const plat::StreamedFont& { return w.FFont; });
}

TFontWrapper::TFontWrapper(plat::Component* AOwner) : TBaseControl(AOwner) {}

// FKeep must copy the current record before MakeCurrent overwrites it. With a null argument the
// current record stays in force, and the destructor still undoes changes made to it.
TPrnRecStack::TPrnRecStack(TPrnRec* APrnRec) : FKeep(PrnRec()), FOriginal(APrnRec)
{
    MakeCurrent(APrnRec);
}

TPrnRecStack::~TPrnRecStack()
{
    // The result must be copied out before the old record is restored, or the drawing's changes
    // would be lost. Nested scopes therefore have to end in reverse order.
    Copy(PrnRec(), FOriginal);
    MakeCurrent(&FKeep);
    FKeep.Canvas = nullptr;
}

void TPrnRecStack::MakeCurrent(const TPrnRec* APrnRec)
{
    if (APrnRec)
        PrnRec() = *APrnRec;
}

void TPrnRecStack::Copy(const TPrnRec& SrcPrnRec, TPrnRec* APrnRec)
{
    if (APrnRec)
        *APrnRec = SrcPrnRec;
}

TPrnRecInForce::TPrnRecInForce(TPrnRec& rec)
{
    // A stack on the current record itself would restore the kept copy at the end and so undo what
    // the drawing wrote into it.
    if (&rec != &PrnRec())
        FStack.emplace(&rec);
}

int32_t PrnRecDpi()
{
    const int32_t dpi = PrnRec().DPI;
    return dpi != 0 ? dpi : ScreenPixelsPerInch();
}

// Rounds to 1/10000 inch first, then scales by 2.54: 0.5 inch gives 5000, then 12700 micrometres.
int32_t InchToMu(double x)
{
    return plat::MulDiv(static_cast<int32_t>(plat::RoundHalfEven(x * 10000)), 254, 100);
}

double MuToInch(int32_t mu)
{
    // The result is in whole thousandths of an inch: 12700 gives 500, then 0.5. Finer differences
    // are lost, so converting back need not give the same micrometres.
    return plat::MulDiv(1000, mu, 25400) / 1000.0;
}

int32_t MMToMu(double x)
{
    return static_cast<int32_t>(plat::RoundHalfEven(x * 1000));
}

double MuToMM(int32_t mu)
{
    return mu / 1000.0;
}

int32_t DevicePixelsToMu(int32_t px)
{
    // A DPI of 0 has already been replaced by the screen's; the check below keeps the division
    // from a zero or negative result. At 300 dpi, 150 pixels are 0.5 inch, or 12700 micrometres.
    const int32_t dpi = PrnRecDpi();
    if (dpi <= 0)
        return 0;
    return InchToMu(static_cast<double>(px) / dpi);
}

int32_t MuToDevicePixels(int32_t mu)
{
    // Multiplied as double, since mu times dpi can exceed 32 bits. At 300 dpi, 12700 gives 150.
    return static_cast<int32_t>(plat::RoundHalfEven(static_cast<double>(mu) * PrnRecDpi() / 25400.0));
}

bool SameInPixels(int32_t a, int32_t b)
{
    // At 96 dpi, 1000 and 1100 micrometres both round to 4 pixels and count as the same; 1200
    // rounds to 5.
    return MuToDevicePixels(a) == MuToDevicePixels(b);
}

bool HandOverToRunningInstance(const QStringList& arguments)
{
    // The running instance has another working folder: send full paths.
    QStringList sent;
    for (const QString& a : arguments) {
        // A leading "/" can start a switch or an absolute path, so an existing file decides for
        // the path. A leading "-" is taken as a switch even if such a file exists.
        const bool isSwitch = a.startsWith(QLatin1Char('-')) || (a.startsWith(QLatin1Char('/')) && !QFileInfo::exists(a));
        if (!isSwitch && QFileInfo::exists(a))
            sent << QFileInfo(a).absoluteFilePath();
        else
            sent << a;
    }
    // An instance that took the arguments, or answered that it would not,
    // is alive: this start ends. One that never answers is hung: this start
    // goes on and takes its endpoint over.
    const plat::HandOverResult r = plat::SendToRunningInstance(MainWindowClass(), sent, kHandOverWaitMs);
    if (r == plat::HandOverResult::Failed)
        LogError(0, QStringLiteral("The running instance did not answer within %1 ms: starting anew").arg(kHandOverWaitMs));
    return r == plat::HandOverResult::Delivered || r == plat::HandOverResult::Rejected;
}

QStringList FilterHandedOverArguments(const QStringList& arguments)
{
    QStringList out;
    QString file;
    for (const QString& a : arguments) {
        if (a.size() > 4096)
            continue;
        // As on the program's own command line, a later job file replaces an
        // earlier one: the last existing file is the one to open.
        if (QDir::isAbsolutePath(a) && QFileInfo(a).isFile()) {
            file = QFileInfo(a).canonicalFilePath();
            continue;
        }
        if (!(a.startsWith(QLatin1Char('-')) || a.startsWith(QLatin1Char('/'))))
            continue;
        // Upper case makes the comparison below independent of how the switch was typed, provided
        // the feature names are in upper case.
        const QString body = a.mid(1).toUpper();
        bool known = body == QLatin1String("DEFAULTS");
        for (const TNamedFeature& f : NamedFeatures()) {
            const QString name = QLatin1String(f.Name);
            // One extra character may follow the name: for a feature named ABC, "/abc" and "/abc+"
            // pass and "/abc+1" is dropped.
            if (body.startsWith(name) && body.size() <= name.size() + 1)
                known = true;
        }
        if (known)
            out << a.left(1) + body;
    }
    // The file goes after the switches, wherever it stood in the arguments.
    if (!file.isEmpty())
        out << file;
    return out;
}

bool StartHandOverListener(std::function<void(const QStringList&)> handler,
                           std::function<void(uint16_t code)> onResultCode)
{
    auto server = std::make_unique<plat::InstanceServer>();
    if (onResultCode)
        server->SetCodeHandler([onResultCode](uint16_t code) {
            onResultCode(code);
            return true;
        });
    // The sender is answered at once and the arguments handled afterwards:
    // what they start (a save question, an import) may wait for the user,
    // and the sender must not take that silence for a hung instance.
    const bool ok = server->Listen(MainWindowClass(), [handler](const QStringList& args) {
        // The queued call captures copies of the handler and the list, because it runs after this
        // callback has returned. The sender gets true even when the filter dropped everything.
        const QStringList accepted = FilterHandedOverArguments(args);
        if (handler)
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [handler, accepted] { handler(accepted); }, Qt::QueuedConnection);
        return true;
    });
    if (!ok)
        return false;
    // Stored only after Listen succeeded; on failure the new server is destroyed on return and the
    // stored one is left as it was.
    listener() = std::move(server);
    return true;
}

void StopHandOverListener()
{
    listener().reset();
}
