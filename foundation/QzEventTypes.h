#pragma once
// Event types that windows, editors and designers pass to each other, and
// small value types carried by those events. Events are std::function
// aliases: the sender comes first, as in the window code that raises them.
#include <QColor>
#include <QFont>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

class QObject;

// Layers the main window shows after a template was made: per byte
// 0 = leave unchanged, 1 = show, any other value = hide.
struct TViewFlags {
    uint8_t Templates = 0;
    uint8_t LabelOutlines = 0;
    uint8_t Fields = 0;
    uint8_t PrePrinting = 0;
    uint8_t PrePrintOutlines = 0;

    void SetAll(uint8_t value)
    {
        Templates = LabelOutlines = Fields = PrePrinting = PrePrintOutlines = value;
    }
    bool ShowTemplates() const { return Templates == 1; }
    bool ShowLabelOutlines() const { return LabelOutlines == 1; }
    bool ShowFields() const { return Fields == 1; }
    bool ShowPrePrinting() const { return PrePrinting == 1; }
    bool ShowPrePrintOutlines() const { return PrePrintOutlines == 1; }
    // Applies one byte to a layer's current visibility.
    static bool Apply(uint8_t flag, bool current) { return flag == 0 ? current : flag == 1; }
};

// An object that carries one integer where a list wants an object.
class TIntegerObject {
public:
    explicit TIntegerObject(int32_t aID = 0) : fID(aID) {}
    int32_t fID;
};

// Answer of the copy/move question of the data windows.
enum TStreamOperation { soCancel, soCopy, soMove };
// "Cancelled", "Copied", "Moved" by ordinal.
QString StreamOperationPastText(TStreamOperation op);

using TNotifyEvent = std::function<void(QObject* Sender)>;
using TStringValueEvent = std::function<void(QObject* Sender, const QString& Value)>;
using TBooleanValueEvent = std::function<void(QObject* Sender, bool Value)>;
using TNotifyBooleanEvent = std::function<void(QObject* Sender, bool& aBoolean)>;
using TIntegerValueEvent = std::function<void(QObject* Sender, int32_t Value)>;
using TInteger3ValueEvent = std::function<void(QObject* Sender, int32_t A, int32_t B, int32_t C)>;
// Width and height in micrometres.
using TDimensionEvent = std::function<void(QObject* Sender, int32_t muWidth, int32_t muHeight)>;
using TFontEvent = std::function<void(QObject* Sender, const QFont& Font)>;
using TColorEvent = std::function<uint32_t(QObject* Sender)>;
using TColorValueEvent = std::function<void(QObject* Sender, uint32_t Color)>;
// An offset in millimetres.
using TOffsetEvent = std::function<void(QObject* Sender, const QPointF& Offset)>;
// A field (by object) asks for focus on one of its characters.
using TFocusCharFieldEvent = std::function<void(QObject* Sender, QObject* Field, int32_t CharIndex)>;
using TFieldEvent = std::function<void(QObject* Sender, QObject* Field)>;
using TNotifyObjectEvent = std::function<void(QObject* Sender, QObject* Obj)>;
using TStringObjFunctionEvent = std::function<QObject*(const QString& Name)>;
// Fills List with the data lines of the named counter.
using TCounterEvent = std::function<void(QObject* Sender, const QString& CounterName, QStringList& List)>;
// Copy or move from one index to others; true when data were copied.
using TMoveCopyEvent = std::function<bool(QObject* Sender, int32_t aFromIndex, const std::vector<int32_t>& aToIndexes,
                                          TStreamOperation Operation)>;
using TAfterMakeTemplateEvent = std::function<void(QObject* Sender, const TViewFlags& Flags)>;
