/*
 * Turns the sheets and output streams of an import into one JSON text and back. SaveToFile writes
 * what AsJson builds, while LoadFromFile unpacks a file and passes its text to FromJson. The macro
 * object borrows the caller's workbook and stream list by pointer and owns neither. FromJson must
 * read the sheets before the streams, because a stream looks up its cells in them while it is
 * read.
 */
#include "import/classWorksheetMacro.h"

#include "foundation/FileUtil.h"
#include "foundation/QzJsonCommon.h"

#include <QSaveFile>

int32_t MacroFileKey()
{
    return DataFileKey();
}

namespace {

// The caller's sheets followed by the sheets being read, as one lookup.
class CombinedSheets : public IWorksheetCellLookup {
public:
    CombinedSheets(const TQzWorkbook& a, const TQzWorkbook& b) : m_a(a), m_b(b) {}
    int SheetCount() const override { return m_a.Count() + m_b.Count(); }
    // Tab numbers run on from the caller's sheets into the ones being read: with 2 sheets in m_a,
    // tab 3 is tab 1 of m_b.
    const TWorksheetCell* SheetCell(int tab, int col, int row) const override
    {
        return tab < m_a.Count() ? m_a.SheetCell(tab, col, row) : m_b.SheetCell(tab - m_a.Count(), col, row);
    }

private:
    const TQzWorkbook& m_a;
    const TQzWorkbook& m_b;
};

// The decorator handler is set here, before any content is read into the stream; the handlers of
// the two cell lists wait for installHandlers.
std::unique_ptr<TOutputStream> newStream(const TWorksheetImportMacro::Handlers& h, TColor color)
{
    auto s = std::make_unique<TOutputStream>();
    s->SetColor(color);
    s->Decorators()->OnChange = h.OnDecoratorChange;
    return s;
}

// FromJson calls this after a stream was filled and updated, so that reading its cells is not
// reported to the caller as a change by the user.
void installHandlers(TOutputStream& s, const TWorksheetImportMacro::Handlers& h)
{
    s.Selected()->OnChange = h.OnSelectedChange;
    s.Quantity()->OnChange = h.OnQuantityChange;
}

} // namespace

QString TWorksheetImportMacro::AsJson() const
{
    plat::JsonObject o;
    TQzJsonCommon::AddSoftwareInfoToJson(o, qzAllSoftwareInfo);
    o.add(QStringLiteral("Workbook"), m_workbook->asJSON());
    plat::JsonArray streams;
    for (const auto& s : *m_streams)
        streams.add(s->asJSON());
    o.add(QStringLiteral("Streams"), streams);
    return QString::fromUtf8(o.toJson());
}

// The locked form returns what the container reports. The plain form returns true or throws, so
// false can come only from the locked form.
bool TWorksheetImportMacro::SaveToFile(const QString& aFileName, bool aEncrypted) const
{
    const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + AsJson().toUtf8();
    if (aEncrypted) {
        TLockedStream stream;
        stream.SetContent(bytes);
        return stream.SaveToFile(aFileName, MacroFileKey());
    }
    QSaveFile f(aFileName);
    // The checks run in this order so that commit is reached only after a complete write; without
    // commit QSaveFile leaves an existing target file as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw plat::EStreamError(QStringLiteral("Unable to write %1: %2").arg(aFileName, f.errorString()));
    return true;
}

// False means that the container could not be read; content that is not a usable macro raises an
// exception from FromJson instead.
bool TWorksheetImportMacro::LoadFromFile(const QString& aFilename, int aStreamCount, bool aForceLoadCellData,
                                         const Handlers& aHandlers)
{
    TLockedStream stream;
    if (!stream.LoadFromFile(aFilename, MacroFileKey()))
        return false;
    QByteArray bytes = stream.Content();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return FromJson(QString::fromUtf8(bytes), aStreamCount, aForceLoadCellData, aHandlers);
}

bool TWorksheetImportMacro::FromJson(const QString& aJsonString, int aStreamCount, bool aForceLoadCellData,
                                     const Handlers& h)
{
    const plat::JsonValue doc = plat::JsonValue::parse(aJsonString);
    const plat::JsonObject* root = doc.toObject();
    if (!root)
        throw EJsonLoadException(QStringLiteral("The macro is not a JSON object in WorksheetImportMacro.FromJSON"));

    // Sheets first, into a workbook of their own; they join the caller's at the end.
    TQzWorkbook sheets;
    sheets.SetLinkToFile(m_workbook->LinkToFile());
    // If the caller already has sheets and does not force loading, the sheets in the macro are
    // ignored and its streams are matched against the open ones.
    const bool readSheets = root->contains(QStringLiteral("Workbook")) && (aForceLoadCellData || m_workbook->Count() == 0);
    if (readSheets)
        sheets.fromJSON(*root->find(QStringLiteral("Workbook")), {}, h.OnAddCell, h.AfterCreateWorksheet);
    const CombinedSheets lookup(*m_workbook, sheets);

    TOutputStreamList read;
    int n = 0;
    TColor color = 0;
    if (const plat::JsonValue* sv = root->find(QStringLiteral("Streams"))) {
        const plat::JsonArray* arr = sv->toArray();
        if (!arr)
            throw EJsonLoadException(QStringLiteral("Streams is not an array in WorksheetImportMacro.FromJSON"));
        n = arr->count();
        for (int i = 0; i < n; ++i) {
            const plat::JsonObject& so = JsonObjectOf(arr->at(i));
            auto s = newStream(h, color);
            s->fromJson(so, &lookup);
            if (so.contains(QStringLiteral("Deselected")))
                s->Deselected()->fromJson(JsonObjectMember(so, QStringLiteral("Deselected")));
            // A stream without its own colour takes over that of the stream before it; the first
            // one falls back to 0.
            if (!so.contains(QStringLiteral("Color")))
                s->SetColor(color);
            color = s->Color();
            s->SetLineNumber(i + 1);
            // With aStreamCount 3, the fourth stream has i = 3: it is kept, but hidden and not
            // updated.
            s->SetVisible(i < n && i < aStreamCount);
            if (s->Visible())
                s->Update();
            installHandlers(*s, h);
            read.push_back(std::move(s));
        }
    }

    // Everything was read: hand it over.
    const bool hasStreams = root->contains(QStringLiteral("Streams"));
    if (readSheets) {
        m_workbook->SetViewStyle(sheets.ViewStyle());
        m_workbook->SetFontStyle(sheets.FontStyle());
        std::vector<TBaseWorksheet*> moved;
        // The loop ends because Release takes the sheet out of the local workbook. It comes before
        // Add, so that two workbooks do not hold the same sheet.
        while (sheets.Count() > 0) {
            TBaseWorksheet* s = sheets.GetSheet(0);
            moved.push_back(s);
            sheets.Release(s);
            m_workbook->Add(s);
        }
        // The caller is told after the whole move, so its handler finds all sheets in place.
        for (TBaseWorksheet* s : moved)
            if (h.OnAddWorksheet)
                h.OnAddWorksheet(s);
    }
    if (!hasStreams)
        return true;
    for (auto& s : read) {
        // The plain pointer is taken first, because the move leaves s empty.
        TOutputStream* p = s.get();
        m_streams->push_back(std::move(s));
        if (h.OnAddOutputStream)
            h.OnAddOutputStream(p);
    }
    // Set before the lines are filled up below, so those are not counted as coming from the file.
    m_fileStreamCount = int(m_streams->size());
    // Adds visible lines up to aStreamCount: 2 streams in the macro and a count of 4 give new
    // lines numbered 3 and 4, in the last colour read.
    for (int i = n; i < aStreamCount; ++i) {
        auto s = newStream(h, color);
        installHandlers(*s, h);
        s->SetLineNumber(i + 1);
        s->SetVisible(true);
        TOutputStream* p = s.get();
        m_streams->push_back(std::move(s));
        if (h.OnAddOutputStream)
            h.OnAddOutputStream(p);
    }
    return true;
}
