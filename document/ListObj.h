#pragma once
// Bricks (axis-parallel rectangles of the page in micrometres) and the list
// controllers that own, number, sort, hit-test, draw and stream them.
#include "document/DocumentHooks.h"
#include "foundation/BaseControl.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Graphics.h"

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <typeinfo>
#include <vector>

class TListController;
class TBrick;

// Edges closer than this (micrometres) are one row or column when bricks are
// sorted; set by the main window at start-up.
int32_t& PositionTolerance();

class TBrick {
public:
    virtual ~TBrick();
    TBrick() = default;
    TBrick(const TBrick&) = delete;
    TBrick& operator=(const TBrick&) = delete;

    // A job holds thousands of bricks, made and freed together: they come
    // from blocks a thread fills one after another (any thread may free
    // them; a block goes when its last brick does).
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
    // Off: every brick is allocated on its own (the plain path, for
    // comparison with the blocks).
    static bool& PooledAllocation();

    int32_t FmuLeft = 0, FmuTop = 0, FmuWidth = 0, FmuHeight = 0;
    int32_t FRotation = 0;
    TListController* myList = nullptr; // not owned
    IItemEditor* myFieldEditor = nullptr; // the property editor showing the brick
    IItemSelection* Selectedby = nullptr; // the page-view selection holding it
    bool Selected = false;
    bool Altered = false;

    virtual void Dump(const QString&) {}
    virtual void UnDump() {}
    int32_t muLeft() const { return FmuLeft; }
    int32_t muTop() const { return FmuTop; }
    void SetmuLeft(int32_t Value);
    void SetmuTop(int32_t Value);
    virtual void SetmuWidth(int32_t Value);
    virtual int32_t GetmuWidth() const { return FmuWidth; }
    virtual void SetmuHeight(int32_t Value);
    virtual int32_t GetmuHeight() const { return FmuHeight; }
    int32_t GetmuRight() const { return FmuLeft + GetmuWidth(); }
    int32_t GetmuBottom() const { return FmuTop + GetmuHeight(); }
    TMuRect MuRect() const { return {FmuLeft, FmuTop, GetmuRight(), GetmuBottom()}; }
    int32_t Rotation() const { return FRotation; }
    // Only multiples of 90 below 360 (negative ones included).
    void SetRotation(int32_t Value);

    bool Contains(const TBrick& innerBrick) const;
    virtual bool Intersects(const TMuRect& ARect) const;
    // Draws the brick; the drawing result of what it shows (0 here).
    virtual int Print();
    virtual void PrintOutline(plat::Color AColor);
    virtual void GetProperties(QStringList& AStringList) const;
    virtual bool SetProperty(const QString& AString);

    // Device rectangle of the brick in the current print record.
    plat::Rect DeviceRect() const;

    // Label bricks pass these to their label definition; false here.
    virtual bool AlignDefinition(int /*Align*/) { return false; }
    virtual bool SetDefinitionFont(const plat::Font& /*Font*/) { return false; }
};

// Creates a brick of a list's brick class.
using TBrickFactory = std::function<TBrick*()>;

class TListController : public TNamedControl {
    PLAT_CLASS(TListController, TNamedControl)
public:
    explicit TListController(plat::Component* AOwner);
    ~TListController() override;

    plat::Color FbgColor = plat::clWhite, FOutlineColor = plat::clBlack, FTextColor = plat::clBlack;
    int32_t FStepValue = 1;
    int32_t FRepeatValue = 1;
    bool FAltered = false;
    std::vector<TBrick*> FBrickList; // owned, in list order
    int32_t FOffset = 0, FVolume = 0;
    bool FAutoOffset = false, FAutoVolume = true;
    // The brick class: its exact type and a factory (subclasses set both).
    const std::type_info* Brickclass = &typeid(TBrick);
    TBrickFactory BrickFactory = [] { return new TBrick; };

    int32_t GetAll_Count() const { return int32_t(FBrickList.size()); }
    void SetAll_Count(int32_t Value);
    QString GetAll_L() const;
    QString GetAll_T() const;
    QString GetAll_W() const;
    QString GetAll_H() const;
    void SetAll_L(const QString& v);
    void SetAll_T(const QString& v);
    void SetALL_W(const QString& v);
    void SetALL_H(const QString& v);

    virtual bool GetAltered();
    virtual void SetAltered(bool Value);
    virtual TBrick* MakeBrick(int32_t L, int32_t T, int32_t W, int32_t H, int32_t R);
    // Draws every brick; the sum of their drawing results.
    virtual int Print();
    virtual bool PrintBrick(TBrick* ABrick);
    // The drawing result of the brick the last PrintBrick drew (0 when none).
    int LastBrickResult = 0;
    virtual void PrintOutline(plat::Color AColor);

    int Add(TBrick* ABrick);
    bool Remove(TBrick* ABrick);
    bool DestroyBrick(TBrick* ABrick);
    TBrick* GetBrick(int I) const;
    int IndexOf(const TBrick* ABrick) const;
    int Count() const { return int(FBrickList.size()); }

    void SetStepValue(int32_t Value);
    void SetRepeatValue(int32_t Value);

    TBrick* GetItemAtXY(int32_t muX, int32_t muY) const;
    TBrick* ContainerOf(const TBrick* ABrick) const;
    void GetItemsin(const TBrick* ABrick, std::vector<TBrick*>& AList) const;
    void GetSameTypeTouchedBy(const TBrick* ABrick, std::vector<TBrick*>& AList) const;
    bool BrickValid(const TBrick* ABrick) const;
    bool SortBrickList(const QString& ASortOrderString);
    bool isAGrid() const;
    bool AdjustBy(int32_t muLeftShift, int32_t muTopShift, double WidthScale, double HeightScale);
    bool AlignFields(int Align);
    bool SetFont(const plat::Font& Font);
    void GetMaxXY();

    void UnDump() override {}
    void Dump(const QString&, bool) override {}

    // Caption of a brick for the list view (Value, repeat, step, template mode).
    static QString BrickCaption(int32_t Value, int32_t RepeatValue, int32_t StepValue, bool templateMode,
                                const QString& listName);

protected:
    // Bounds the brick count by what is left of the record being read.
    void readState(plat::Reader& reader) override;
    // Fills one quantity from a comma text (see the stream form in ListObj.cpp).
    template <typename Set> void readCommaText(const QString& text, Set set);
    // After SetAll_Count replaced every brick: what a subclass kept per brick goes.
    virtual void bricksRemade() {}
    QString writeCommaText(const std::function<int32_t(const TBrick&)>& get) const;
    void freeBricks();

private:
    qsizetype FReadBound = -1; // while read: the bytes left to read
};

// The four 5 x 5 grey squares inside the corners of a selected item's
// device rectangle (right and bottom exclusive); the brush is kept.
void PaintSelectionCorners(plat::Canvas& cv, const plat::Rect& r);
// Outlines of the bricks relative to the container they lie in (the print
// record's origin is left at minus the container's corner).
void PrintOutlinesRelative(const std::vector<TBrick*>& bricks, const TBrick& container, plat::Color AColor);

// Brick order for SortBrickList: "L"/"R" left edges ascending/descending,
// "T"/"B" tops; the second pair is the primary key.
int32_t CompareBricksByOrder(const TBrick& A, const TBrick& B, const QString& Order);

// Comma-text form of the brick lists: entries ended by ",", an empty entry
// repeats the previous value. Shared with the template lists.
QString BrickValuesToCommaText(const std::vector<int32_t>& values);
// Reads up to count values; raises plat::EConvertError for an entry that is
// not an integer and for a text that ends before count entries.
std::vector<int32_t> BrickValuesFromCommaText(const QString& text, int count);
// Names the same way: a name equal to the one before it is an empty entry.
QString BrickNamesToCommaText(const QStringList& names);
// The first count entries of such a text. An empty entry stands for the
// entry before it (emptyRepeats; the first for `previous`) or is `previous`
// itself. Raises plat::EConvertError for a text that ends before count entries.
QStringList BrickEntriesFromCommaText(const QString& text, int count, const QString& previous, bool emptyRepeats);
// The same entries one by one (index, entry), without a list: an entry
// equal to the one before it comes as the same shared text.
void ForEachBrickName(const QString& text, int count, const QString& previous, bool emptyRepeats,
                      const std::function<void(int, const QString&)>& each);
// The same entries (empty ones repeating) as runs: each(first, entry) once
// for every run of equal entries, at its first brick. reached counts the
// entries read, also when the text ends early.
void ForEachBrickNameRun(const QString& text, int count, const QString& previous, int& reached,
                         const std::function<void(int, const QString&)>& each);
