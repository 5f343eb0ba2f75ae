#pragma once
// Small streamable classes shared by the component-stream tests.
#include "platform/vcl/ClassRegistry.h"
#include "platform/vcl/ComponentStream.h"

#include <QChar>
#include <QStringList>

namespace vcltest {

enum TShade { shNone, shLight, shDark };

// A sub-object streamed under "Font.".
class TTestFont : public plat::Persistent {
    PLAT_CLASS(TTestFont, plat::Persistent)
public:
    QString name;
    int32_t size = 0;
    int32_t color = 0; // 0 is written as the identifier "clBlack"
};

// A node with one property of every kind (its geometry is not stored).
class TTestItem : public plat::WinControl {
    PLAT_CLASS(TTestItem, plat::WinControl)
public:
    explicit TTestItem(plat::Component* owner) : plat::WinControl(owner) {}

    int32_t count = 0;  // no default: always written
    int32_t step = 1;   // default 1
    int64_t big = 0;    // default 0
    uint8_t charset = 1; // byte, default 1
    QString text;
    bool flag = false; // default false
    TShade shade = shNone;
    uint32_t style = 0; // set of sBold, sItalic, sUnderline
    double scale = 0;
    float ratio = 0;
    QChar symbol = QChar(u'J');
    QStringList notes;
    QByteArray picture;
    int32_t hidden = 0; // not stored
    TTestFont font;
    plat::Component* buddy = nullptr;

    int32_t positive = 0; // the setter refuses negative values
    void setPositive(int32_t v)
    {
        if (v < 0)
            throw plat::EConvertError(QStringLiteral("must not be negative"));
        positive = v;
    }

    QString getText() const { return text; }
    void setText(const QString& v) { text = v; }
};

// A windowed node that records what the stream did to it.
class TTestNode : public plat::WinControl {
    PLAT_CLASS(TTestNode, plat::WinControl)
public:
    explicit TTestNode(plat::Component* owner) : plat::WinControl(owner) {}

    QString caption;
    int32_t value = 0;
    plat::Component* link = nullptr;
    bool loadingWhenSet = false;
    int loadedCalls = 0;
    static inline std::vector<TTestNode*> loadOrder;

    void setCaption(const QString& v)
    {
        caption = v;
        loadingWhenSet = isLoading();
    }
    void loaded() override
    {
        ++loadedCalls;
        loadOrder.push_back(this);
    }
};

// A node that takes the defined property "BarCode" when reading (and drops
// it) and whose read errors are all skipped.
class TTolerantNode : public TTestNode {
    PLAT_CLASS(TTolerantNode, TTestNode)
public:
    explicit TTolerantNode(plat::Component* owner) : TTestNode(owner) {}
    QStringList errors;
    void defineProperties(plat::Filer& filer) override
    {
        filer.defineProperty("BarCode", [](plat::Reader& r) { r.skipValue(); }, nullptr, false);
    }
    void readState(plat::Reader& reader) override
    {
        auto old = reader.setOnError([this](const QString& m) {
            errors << m;
            return true;
        });
        TTestNode::readState(reader);
        reader.setOnError(old);
    }
};

// A font with one property more and its size in a field of its own: a
// "Size" read into the wrong class shows in what is written back.
class TTestWideFont : public TTestFont {
    PLAT_CLASS(TTestWideFont, TTestFont)
public:
    int32_t wideSize = 0;
    int32_t stretch = 0;
};

// A node whose sub-object "Part" has the class its kind, read before it,
// says (0 a font, 1 a wide font, else none).
class TTestShape : public plat::WinControl {
    PLAT_CLASS(TTestShape, plat::WinControl)
public:
    explicit TTestShape(plat::Component* owner) : plat::WinControl(owner) {}

    int32_t kind = 0;
    TTestFont narrow;
    TTestWideFont wide;
    const TTestFont* part() const { return kind == 0 ? &narrow : kind == 1 ? &wide : nullptr; }
};

void registerTestClasses();

// Node records of a small tree (a node, a child node and a tolerant
// grandchild linked from it) and of an item with every property kind set:
// the good records the stream fuzzers damage.
QByteArray SampleTreeRecord();
QByteArray SampleItemRecord();

} // namespace vcltest
