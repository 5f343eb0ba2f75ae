#pragma once
// The template catalogue file ("Templates.xml" and its alternate layouts):
// read accessors over the parsed document, one class per element type, and
// the rules that turn element texts into values. The program only reads
// catalogue files. A missing child element reads as empty text unless an
// accessor names its own default; Has… tells whether it is there.
//
// The file is read with Qt's XML stream reader into a small element tree of
// its own: a DOM document took longer to build than loading every template
// file of the catalogue.
//
// A whole-number element that is present but holds other text raises
// ETemplateCatalogueError, which fails the whole catalogue.
#include "document/TmpSet.h"
#include "platform/rtl/Exception.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class ETemplateCatalogueError : public plat::Exception {
public:
    using Exception::Exception;
};

// Value rules of the catalogue's elements.
namespace CatalogueValue {
// True only for the exact text "Y".
bool Flag(const QString& text);
// The first character, upper-cased; "N" for empty text.
QChar FirstLetter(const QString& text);
// A whole number (blanks around it allowed); raises ETemplateCatalogueError
// naming the element otherwise.
int32_t WholeNumber(const QString& text, const QString& element);
// A whole number, or 0 for any other text.
int32_t NumberOrZero(const QString& text);
// "X,Y": X before the first comma, Y the next five characters at most; each
// 0 when not a number. Without a comma the text is X and y keeps its value.
void Offset(const QString& text, int32_t& x, int32_t& y);
// The fine-tune layout word.
GFTFormat Layout(const QString& text);
}

// One element of a parsed catalogue file: its name, attributes, own text
// and child elements in document order.
struct TXMLElement {
    QString Name;
    QString Text;
    std::vector<std::pair<QString, QString>> Attributes;
    std::vector<std::unique_ptr<TXMLElement>> Children;

    // The attribute's value, empty when absent.
    QString Attribute(const QString& name) const;
    bool HasAttribute(const QString& name) const;
    // The first child element of that name (nullptr when none).
    const TXMLElement* Child(QLatin1String name) const;
};

// The element every accessor class wraps; it keeps the parsed file alive.
// A missing element reads as absent.
class TXMLNodeType {
public:
    TXMLNodeType() = default;
    TXMLNodeType(std::shared_ptr<const TXMLElement> root, const TXMLElement* e) : FRoot(std::move(root)), FElement(e) {}
    bool IsNull() const { return !FElement; }
    const TXMLElement* Element() const { return FElement; }

protected:
    bool Has(const char* name) const { return Child(name) != nullptr; }
    const TXMLElement* Child(const char* name) const;
    QString Text(const char* name) const;
    QString Attribute(const char* name) const;
    // Absent: def; present: the whole number or the error.
    int32_t Number(const char* name, int32_t def) const;
    int ChildCount(const char* name) const;
    const TXMLElement* ChildAt(const char* name, int index) const;
    template <class T> T Wrap(const TXMLElement* e) const { return T(FRoot, e); }

    std::shared_ptr<const TXMLElement> FRoot;
    const TXMLElement* FElement = nullptr;
};

class TXMLBrowserType : public TXMLNodeType {
public:
    using TXMLNodeType::TXMLNodeType;
    QString Caption() const { return Attribute("caption"); }
};

class TXMLSplitsType : public TXMLNodeType {
public:
    using TXMLNodeType::TXMLNodeType;
    int Count() const { return ChildCount("Split"); }
    QString Split(int i) const;
};

class TXMLAliasesType : public TXMLNodeType {
public:
    using TXMLNodeType::TXMLNodeType;
    int Count() const { return ChildCount("Alias"); }
    QString Alias(int i) const;
};

class TXMLThermalType : public TXMLNodeType {
public:
    using TXMLNodeType::TXMLNodeType;
    QString Sensor() const { return Text("Sensor"); }
    QString Sensitivity() const { return Text("Sensitivity"); }
    QString Offset() const { return Text("Offset"); }
    bool HasRotate() const { return Has("Rotate"); }
    QString Rotate() const { return Text("Rotate"); }
    bool HasDarkness() const { return Has("Darkness"); }
    int32_t Darkness() const { return Number("Darkness", 23); }
    QString Speed() const { return Text("Speed"); }
    bool HasFeed() const { return Has("Feed"); }
    QString Feed() const { return Text("Feed"); }
    bool HasDelay() const { return Has("Delay"); }
    int32_t Delay() const { return Number("Delay", 6500); }
    // Absent reads "R".
    QString CutterAction() const { return Has("CutterAction") ? Text("CutterAction") : QStringLiteral("R"); }
    bool HasCutter() const { return Has("Cutter"); }
    QString Cutter() const { return Text("Cutter"); }
    bool HasDials() const { return Has("Dials"); }
    // "0,0" when empty.
    QString Dials() const;
    QString DialsImage() const { return Text("DialsImage"); }
    QString DialsVideo() const { return Text("DialsVideo"); }
    QString GuidanceSystem() const { return Text("GuidanceSystem"); }
    QString GuidanceSystemImage() const { return Text("GuidanceSystemImage"); }
    QString GuidanceSystemVideo() const { return Text("GuidanceSystemVideo"); }
    QString SensorPositionImage() const { return Text("SensorPositionImage"); }
    QString SensorPositionVideo() const { return Text("SensorPositionVideo"); }
    QString Ribbon() const { return Text("Ribbon"); }
    QString RibbonImage() const { return Text("RibbonImage"); }
    QString RibbonVideo() const { return Text("RibbonVideo"); }
    bool HasCutPos() const { return Has("CutPos"); }
    int32_t CutPos() const { return Number("CutPos", 120); }
    bool HasDoublePrint() const { return Has("DoublePrint"); }
    int32_t DoublePrint() const { return Number("DoublePrint", 75); }
    bool HasDoubleHeat() const { return Has("DoubleHeat"); }
    QString DoubleHeat() const { return Text("DoubleHeat"); }
    bool HasRollBack() const { return Has("RollBack"); }
    // "Y" when absent (roll back on).
    QString RollBack() const { return Has("RollBack") ? Text("RollBack") : QStringLiteral("Y"); }
};

class TXMLZoomType : public TXMLNodeType {
public:
    using TXMLNodeType::TXMLNodeType;
    int32_t MZoom() const { return Number("MZoom", 200); }
    int32_t GZoom() const { return Number("GZoom", 500); }
};

class TXMLLinesType : public TXMLNodeType {
public:
    using TXMLNodeType::TXMLNodeType;
    QString LineType() const { return Text("LineType"); }
    // Absent reads 1000.
    int32_t LineSize() const { return Number("LineSize", 1000); }
    QString CutLine() const { return Text("CutLine"); }
};

class TXMLFineTuneType : public TXMLNodeType {
public:
    using TXMLNodeType::TXMLNodeType;
    int32_t TM() const { return Number("TM", 0); }
    int32_t LM() const { return Number("LM", 0); }
    int32_t VS() const { return Number("VS", 0); }
    int32_t HS() const { return Number("HS", 0); }
    int32_t MaxV() const { return Number("MaxV", 0); }
    int32_t MaxH() const { return Number("MaxH", 0); }
    QString TopImgName() const { return Has("TopImgName") ? Text("TopImgName") : QStringLiteral("Rectangle.jpg"); }
    QString BotImgName() const { return Text("BotImgName"); }
    int32_t ImgMuWidth() const { return Number("ImgMuWidth", 0); }
    int32_t ImgMuHeight() const { return Number("ImgMuHeight", 0); }
    QString Layout() const { return Text("Layout"); }
};

class TXMLItemType;

// The repeating "Item" children of an element, in document order.
class TXMLItemTypeList : public TXMLNodeType {
public:
    using TXMLNodeType::TXMLNodeType;
    int Count() const { return ChildCount("Item"); }
    TXMLItemType operator[](int i) const;
    // Every item in document order, in one walk.
    std::vector<TXMLItemType> All() const;
};

class TXMLItemType : public TXMLNodeType {
public:
    using TXMLNodeType::TXMLNodeType;
    QString ID() const { return Attribute("ID"); }
    QString Caption() const { return Text("Caption"); }
    QString Image() const { return Text("Image"); }
    QString TemplateFile() const { return Text("TemplateFile"); }
    bool HasMedia() const { return Has("Media"); }
    QString Media() const { return Text("Media"); }
    TXMLSplitsType Splits() const { return Wrap<TXMLSplitsType>(Child("Splits")); }
    bool HasThermal() const { return Has("Thermal"); }
    TXMLThermalType Thermal() const { return Wrap<TXMLThermalType>(Child("Thermal")); }
    TXMLZoomType Zoom() const { return Wrap<TXMLZoomType>(Child("Zoom")); }
    bool HasMZoom() const { return Has("MZoom"); }
    int32_t MZoom() const { return Number("MZoom", 0); }
    bool HasGZoom() const { return Has("GZoom"); }
    int32_t GZoom() const { return Number("GZoom", 0); }
    bool HasLines() const { return Has("Lines"); }
    TXMLLinesType Lines() const { return Wrap<TXMLLinesType>(Child("Lines")); }
    bool HasFineTune() const { return Has("FineTune"); }
    TXMLFineTuneType FineTune() const { return Wrap<TXMLFineTuneType>(Child("FineTune")); }
    TXMLAliasesType PreviousNames() const { return Wrap<TXMLAliasesType>(Child("PreviousNames")); }
    QString Remarks() const { return Text("Remarks"); }
    bool HasListOrder() const { return Has("ListOrder"); }
    QString ListOrder() const { return Text("ListOrder"); }
    QString AutoOffsetPage() const { return Text("AutoOffsetPage"); }
    TXMLItemTypeList Items() const { return TXMLItemTypeList(FRoot, FElement); }
};

// The root: keeps the parsed document alive for its accessors.
class TXMLTemplatesType : public TXMLNodeType {
public:
    TXMLTemplatesType() = default;
    explicit TXMLTemplatesType(std::shared_ptr<const TXMLElement> root) : TXMLNodeType(root, root.get()) {}
    const std::shared_ptr<const TXMLElement>& Root() const { return FRoot; }
    bool HasDir() const { return FElement && FElement->HasAttribute(QStringLiteral("dir")); }
    QString Dir() const { return Attribute("dir"); }
    TXMLBrowserType Browser() const { return Wrap<TXMLBrowserType>(Child("Browser")); }
    TXMLItemTypeList Items() const { return TXMLItemTypeList(FRoot, FElement); }
};

// Reads a catalogue file, plain or in the locked container under the data
// files' key, with the encoding its XML declaration names. Raises
// ETemplateCatalogueError when it cannot be read or parsed, when its root is
// not "Templates" or lacks its "dir" attribute.
//
// The parsed tree of the last few files is kept (it is never changed) and
// shared by every later load of the same file whose content is byte for
// byte what was parsed: each browser build and reload reads the catalogue
// again, and parsing it took as long as loading a hundred templates. The
// file is always read; a changed file is parsed again.
TXMLTemplatesType LoadTemplatesXML(const QString& fileName);
// Off: every load parses, and the kept trees are neither used nor added to
// (the tests and the benchmark compare the two).
void SetTemplatesXmlCacheEnabled(bool on);
bool TemplatesXmlCacheEnabled();
// The same from the file's bytes (container or plain).
TXMLTemplatesType ParseTemplatesXML(const QByteArray& content, const QString& fileName);
