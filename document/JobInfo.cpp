/*
 * Keeps the job information record and the fine-tune shifts, which live in a file beside the job's
 * template. Job information setters that mark the job altered do so only outside loading, so
 * reading a file does not count as a change. Fine-tune values are combined and compared through
 * the control's bounds. Their file name follows the current job's template, so Load, Save and
 * Delete depend on which job is current. Load clears the values first, and a missing or bad file
 * therefore leaves zero shifts.
 */
#include "document/JobInfo.h"

#include "barcodes/BarData.h"
#include "document/DocumentHooks.h"
#include "document/JobLoadHost.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/ComponentStream.h"
#include "printing/options/ThermalOptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

// ---------------------------------------------------------------- TJobInfo

PLAT_DEFINE_CLASS(TJobInfo)

void TJobInfo::declareProperties(plat::PropertyTable<TJobInfo>& p)
{
    using J = TJobInfo;
    // Recorded with the notes: stored as given.
    p.string("UserName", &J::FUserName);
    p.string("JobDescription", &J::FJobDescription, &J::SetJobDescription);
    p.boolean("Landscape", &J::FLandSCAPE, &J::SetLandscape).def(false);
    p.integer("muLeftShift", &J::FmuLeftShift, &J::SetmuLeftShift).def(0);
    p.integer("muTopShift", &J::FmuTopShift, &J::SetmuTopShift).def(0);
    p.integer("muWidthShift", &J::FmuWidthShift, &J::SetmuWidthShift).def(0);
    p.integer("muHeightShift", &J::FmuHeightShift, &J::SetmuHeightShift).def(0);
    // Accepted from files that carry it but not written again.
    p.string("TemplateFileName", &J::FOldTemplateFileName).stored(false);
    p.string("JobInfo_Template_FullFileName", &J::FJobInfo_Template_FullFileName,
             &J::SetJobInfo_Template_FullFileName);
    p.string("NotesCommaText", &J::GetNotesCommaText, &J::SetNotesCommaText);
    p.string("VHS", &J::FVHS);
    // During a load this creates the font to read into. When saving a job without a font of its
    // own it gives null.
    p.object("Font", [](J& j) { return j.streamedFont(); });
    p.boolean("DoubleSided", &J::FDoubleSided).def(false);
    // PageV and PageH have no field behind them: the getter gives a fixed number, and there is no
    // setter to take one in.
    p.integer("PageV", [](const J&) { return int32_t(1030000); }, nullptr);
    p.integer("PageH", [](const J&) { return int32_t(25400); }, nullptr);
    p.integer("FineH", &J::FFineH).def(0);
    p.integer("FineV", &J::FFineV).def(0);
    p.integer("PrePrint", &J::FPrePrint).def(0);
    p.integer("RealignAt", &J::FRealignAt).def(0);
    p.integer("ResumeAt", &J::FResumeAt).def(0);
    p.boolean("ColourCoded", &J::FColourCoded).def(false);
    p.integer("ColourType", &J::FColourType);
    p.integer("ColourFG", &J::FColourFG);
    p.integer("ColourBG", &J::FColourBG);
    p.boolean("Locked", &J::FLock).def(false);
    p.string("Key", &J::FKey);
    p.integer("Version", &J::FVersion);
    p.boolean("SizeToFit", &J::FSizeToFit).def(true);
    p.string("JobPro", &J::FJobPro);
    p.string("UserDate", &J::FUserDate, &J::SetUserDate);
    p.string("UserRef", &J::FUserRef);
    p.boolean("ListDown", &J::FListDown).def(false);
}

TJobInfo::TJobInfo(plat::Component* AOwner) : TNamedControl(AOwner) {}

TJobInfo::~TJobInfo() = default;

void TJobInfo::markAltered()
{
    if (!isLoading())
        Altered = true;
}

plat::StreamedFont* TJobInfo::streamedFont()
{
    // Creating the font only while loading matters: doing it on a save would give a job that uses
    // the default font one of its own.
    if (!FJobFont && isLoading())
        GetFont();
    return FJobFont.get();
}

plat::Font& TJobInfo::GetFont()
{
    // The first call makes the job's own font as a copy of the default, even if the caller only
    // wants to look at it. From then on streamedFont returns it.
    if (!FJobFont) {
        FJobFont = std::make_unique<plat::StreamedFont>();
        FJobFont->Value = BarcodeDefaultFont();
    }
    return FJobFont->Value;
}

void TJobInfo::SetFont(const plat::Font* Value)
{
    // Null or the default font object itself drops the job's font, which ends references obtained
    // from GetFont. The default is recognised by address, so an equal font held elsewhere is
    // copied.
    if (Value && Value != &BarcodeDefaultFont()) {
        if (Value == &GetFont())
            return;
        GetFont() = *Value;
    } else {
        FJobFont.reset();
    }
}

void TJobInfo::SetUserDate(const QString& Value)
{
    // Only text that starts with a brace or a square bracket is taken: "{x}" is stored, "x" is
    // ignored. Empty text is ignored too, so this setter cannot clear the value.
    if (Value != FUserDate && (Value.startsWith(QLatin1Char('{')) || Value.startsWith(QLatin1Char('['))))
        FUserDate = Value;
}

QString TJobInfo::GetNotesCommaText() const { return plat::GetCommaText(Notes); }

void TJobInfo::SetNotesCommaText(const QString& Value)
{
    // The whole list is replaced, and outside loading the job is marked altered even if the text
    // was the same.
    Notes = plat::ParseCommaText(Value);
    markAltered();
}

namespace {
template <typename V> void changeMarked(V& field, const V& value, bool& altered, bool loading)
{
    // Setting the value already held changes nothing and does not mark the job.
    if (field == value)
        return;
    field = value;
    if (!loading)
        altered = true;
}
} // namespace

void TJobInfo::SetJobDescription(const QString& v) { changeMarked(FJobDescription, v, Altered, isLoading()); }
void TJobInfo::SetLandscape(bool v) { changeMarked(FLandSCAPE, v, Altered, isLoading()); }
void TJobInfo::SetmuLeftShift(int32_t v) { changeMarked(FmuLeftShift, v, Altered, isLoading()); }
void TJobInfo::SetmuTopShift(int32_t v) { changeMarked(FmuTopShift, v, Altered, isLoading()); }
void TJobInfo::SetmuWidthShift(int32_t v) { changeMarked(FmuWidthShift, v, Altered, isLoading()); }
void TJobInfo::SetmuHeightShift(int32_t v) { changeMarked(FmuHeightShift, v, Altered, isLoading()); }
void TJobInfo::SetJobInfo_Template_FullFileName(const QString& v)
{
    changeMarked(FJobInfo_Template_FullFileName, v, Altered, isLoading());
}

void TJobInfo::loaded()
{
    TNamedControl::loaded();
    // The component name read with the record is dropped once the base class has finished.
    setName(QString());
}

// ---------------------------------------------------------------- TFineTune

namespace {

// The resource header the fine-tune file puts before its node record.
constexpr char kResourceName[] = "TFINETUNE";

QString templateFolder()
{
    TJobAccess* job = DocumentHooks().CurrentJob();
    TJobInfo* info = job ? job->GetJobInfo() : nullptr;
    return info ? QFileInfo(info->FJobInfo_Template_FullFileName).path() : QString();
}

QString templateFile()
{
    TJobAccess* job = DocumentHooks().CurrentJob();
    TJobInfo* info = job ? job->GetJobInfo() : nullptr;
    return info ? info->FJobInfo_Template_FullFileName : QString();
}

// The template named and its folder existing: the file may be written.
bool templatePlaceKnown()
{
    // The name has to be tested as well: without a template the folder is empty or the current
    // one, and that exists.
    const QString file = templateFile();
    return !QFileInfo(file).fileName().isEmpty() && QDir(templateFolder()).exists();
}

} // namespace

PLAT_DEFINE_CLASS(TFineTune)

void TFineTune::declareProperties(plat::PropertyTable<TFineTune>& p)
{
    using F = TFineTune;
    p.integer("muLeftShift", &F::muLeftShift, &F::SetmuLeftShift).def(0);
    p.integer("muTopShift", &F::muTopShift, &F::SetmuTopShift).def(0);
    p.integer("muWidthShift", &F::muWidthShift, &F::SetmuWidthShift).def(0);
    p.integer("muHeightShift", &F::muHeightShift, &F::SetmuHeightShift).def(0);
}

TFineTune::TFineTune(plat::Component* AOwner) : TBaseControl(AOwner) {}

void TFineTune::Add(const TFineTune& s)
{
    // Left, top, width and height are added each on its own; the bounds serve as four numbers and
    // not as a rectangle on screen.
    setBounds(left() + s.left(), top() + s.top(), width() + s.width(), height() + s.height());
}

void TFineTune::Sub(const TFineTune& s)
{
    setBounds(left() - s.left(), top() - s.top(), width() - s.width(), height() - s.height());
}

void TFineTune::Assign(const TFineTune& s) { setBounds(s.left(), s.top(), s.width(), s.height()); }

void TFineTune::Clear() { setBounds(0, 0, 0, 0); }

bool TFineTune::IsZero() const { return left() == 0 && top() == 0 && width() == 0 && height() == 0; }

bool TFineTune::Equals(const TFineTune& o) const
{
    return left() == o.left() && top() == o.top() && width() == o.width() && height() == o.height();
}

QString TFineTune::FileName()
{
    const QFileInfo file(templateFile());
    if (file.fileName().isEmpty())
        return QString();
    // Only the last ending is replaced, so "T/Label.v2.x" gives "T/Label.v2.qzf". Without a
    // template the name is empty, which Load takes as nothing to read.
    return file.path() + QLatin1Char('/') + file.completeBaseName() + QStringLiteral(".qzf");
}

QByteArray TFineTune::ToFileBytes() const { return plat::WriteComponentRes(className(), *this); }

bool TFineTune::FromFileBytes(const QByteArray& bytes)
{
    // The checks go from the outside in: the resource header and its name first, then the class
    // name at the start of the record.
    qsizetype start = 0, length = 0;
    QByteArray resName;
    if (!plat::ComponentResRecord(bytes, start, length, &resName) || resName != kResourceName)
        return false;
    const QByteArray record = bytes.mid(start, length);
    // Signature, length byte and the nine letters make 14 bytes. The size is tested before the
    // length byte is looked at, so a short record is refused without reading past its end.
    const QByteArray cls = QByteArrayLiteral("TFineTune");
    // "TPF0", then the class name as a short string.
    if (!record.startsWith("TPF0") || record.size() < 5 + cls.size() || uint8_t(record[4]) != cls.size() ||
        record.mid(5, cls.size()) != cls)
        return false;
    // Reading into a separate object keeps the present values whole if the record breaks off
    // halfway.
    TFineTune read;
    try {
        plat::ReadComponent(record, read);
    } catch (const plat::Exception&) {
        return false;
    }
    Assign(read);
    return true;
}

bool TFineTune::Load()
{
    Clear();
    const QString name = FileName();
    // No file is the ordinary case of a template without fine tuning, so it gives false without a
    // message. Files that cannot be opened or understood are reported.
    if (name.isEmpty() || !QFileInfo::exists(name))
        return false;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        JobLoadHost().FineTuneNotLoaded(
            {QStringLiteral("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(name), file.errorString()),
             QString(), QString()});
        return false;
    }
    if (!FromFileBytes(file.readAll())) {
        JobLoadHost().FineTuneNotLoaded(
            {QStringLiteral("Invalid ") + QStringLiteral(".qzf") + QStringLiteral(" format."), QString(), QString()});
        return false;
    }
    return true;
}

bool TFineTune::Save()
{
    if (!templatePlaceKnown())
        return false;
    // Zero shifts are stored as no file at all, so an existing one is removed. The result is false
    // here although nothing failed.
    if (IsZero()) {
        Delete();
        return false;
    }
    // The data goes to a temporary file that takes the place of the old one only in commit, so a
    // failed write keeps the earlier file. Write errors show in the result of commit.
    QSaveFile file(FileName());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(ToFileBytes());
    return file.commit();
}

bool TFineTune::Delete()
{
    if (!templatePlaceKnown())
        return false;
    // The values are cleared whether or not there is a file; the result tells only whether one was
    // removed.
    Clear();
    const QString name = FileName();
    return QFileInfo::exists(name) && QFile::remove(name);
}

TFineTune& CurrentFineTune()
{
    // One object serves the whole program and is made at the first call. It does not follow a
    // change of job by itself: the values stay until Load or another call changes them.
    static TFineTune fineTune;
    return fineTune;
}
