#pragma once
// Base of every label field: geometry in micrometres on the label, the
// counter and wheel it shows, z-order, rotation, device coordinates, the
// property texts of the property editors and the extended properties that
// travel as compact JSON in the published "Json" text.
#include "document/DocumentHooks.h"
#include "foundation/BaseControl.h"
#include "platform/gdi/Graphics.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <typeinfo>

class TJobSet;
namespace plat {
class JsonObject;
}

class TQzBaseField : public TNamedControl {
    PLAT_CLASS(TQzBaseField, TNamedControl)
public:
    explicit TQzBaseField(plat::Component* AOwner);
    ~TQzBaseField() override;

    bool Altered = false;
    // Device rectangle of the last Print.
    int32_t PX1 = 0, PY1 = 0, PX2 = 0, PY2 = 0;
    bool Selected = false;
    IItemEditor* MyFieldEditor = nullptr;
    IItemSelection* SelectedBy = nullptr;

    int32_t muLeft() const { return FmuLeft; }
    int32_t muTop() const { return FmuTop; }
    int32_t muWidth() const { return FmuWidth; }
    int32_t muHeight() const { return FmuHeight; }
    int32_t Rotation() const { return FRotation; }
    bool StretchToBorder = false;
    const QString& CounterName() const { return FCounterName; }
    const QString& WheelName() const { return FWheelName; }
    int32_t Position() const { return FPosition; }

    void SetmuLeft(int32_t v);
    void SetmuTop(int32_t v);
    virtual void SetmuWidth(int32_t v);
    virtual void SetmuHeight(int32_t v);
    // Stored mod 360 with the sign of the value (450 -> 90, -450 -> -90).
    void SetRotation(int32_t v);
    // The rotation a drawing lends the field (its definition's), set and
    // put back without marking the field altered.
    void SetDrawingRotation(int32_t v) { FRotation = v; }
    void SetCounterName(const QString& v);
    void SetWheelName(const QString& v);
    void SetPosition(int32_t v);

    // Extended properties: each class adds its members after its parent's.
    virtual void WriteJson(plat::JsonObject& json) const;
    virtual void ReadJson(const plat::JsonObject& json);
    QString GetJson() const;
    // Text that is not a JSON object changes nothing.
    void SetJson(const QString& text);

    virtual bool Intersects(const TMuRect& r) const;
    // Stores the device rectangle and draws the selection handles; 0.
    virtual int Print();
    virtual void GetProperties(QStringList& AStringList) const;
    virtual bool SetProperty(const QString& AString);
    // The largest counter value the field shows (counter size - 1).
    virtual int32_t MaxValueRequired() const;

    // Device coordinates in the current print record; right and bottom come
    // from the summed position so adjacent fields meet without gaps.
    int32_t DevPX1() const;
    int32_t DevPY1() const;
    int32_t DevPX2() const;
    int32_t DevPY2() const;
    plat::Rect DevRect() const { return {DevPX1(), DevPY1(), DevPX2(), DevPY2()}; }
    // round((origin + mu) * scale), halves to even.
    static int32_t MuToDev(int32_t origin, int32_t mu, double scale);

    // The text lists and menus show for the field beyond the data-field and
    // graphic cases (see TNamedControlHelper::Description).
    virtual QString FieldDescription() const { return UserName(); }

    void Dump(const QString& caption, bool bPerform) override;

    // The job the field belongs to (through its owners), else the current job.
    TJobSet* FieldJob() const;

    // Off: every field decodes its extended properties from the parsed text
    // itself (the plain path, for comparison with the remembered decoding).
    static bool& JsonMemos();

protected:
    // While SetJson reads a text it parsed before, the slot where a class
    // keeps what it decoded from json (one slot per kind of decoding, empty
    // at first); nullptr for any other object, or when memos are off.
    static std::shared_ptr<const void>* JsonMemo(const plat::JsonObject& json, const std::type_info& kind);
    void assignTo(plat::Persistent& Dest) const override;
    // Sets Altered and shows the field again in its open editor (not while
    // the field is being read).
    void changed();
    // Stores a different value and marks the field; an equal one changes nothing.
    template <typename T, typename V> void setMarked(T& field, const V& value)
    {
        if (field != value) {
            field = value;
            changed();
        }
    }

private:
    int32_t FmuLeft = 0, FmuTop = 0, FmuWidth = 0, FmuHeight = 0;
    int32_t FRotation = 0;
    QString FCounterName, FWheelName;
    int32_t FPosition = 0;
};
