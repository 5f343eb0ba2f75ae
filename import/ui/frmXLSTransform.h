/*
 * Declares the window state for editing one line's list of transforms by marking text and
 * transferring it. The current sample, its selection and the pending block live here, while the
 * finished transforms belong to a TOutputTransformList reached by pointer. The character rows are
 * friends and share the private marking state with the window. The accessors expose that state
 * read-only, so changes go through the public commands.
 */
#pragma once
// "Text transformation": the user marks blocks of characters in a sample
// entry and transfers them one after another to the transformed row, may
// insert single characters between them, and picks how the blocks are found
// in the other entries. Each transfer adds a transform to the line's list,
// which the engine then applies to every entry.
#include "foundation/ui/BaseForm.h"
#include "import/classCellTransforms.h"

#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QRadioButton;
class QToolBar;
class TOutputStrings;
class TCharRow;

class TfrmXLSTransform : public TBaseForm {
public:
    TfrmXLSTransform(QWidget* aOwner, TOutputTransformList* aTransformList, TOutputStrings* aOutputList,
                     const QString& aMergeSeparator, int aLineNumber);
    ~TfrmXLSTransform() override;

    bool TransformsEnabled() const;
    void SetTransformsEnabled(bool v);
    // The setter only stores the flag; it redraws and recalculates nothing.
    bool AutoInterleaveCrossFerruled() const { return fAutoInterleaveCrossFerruled; }
    void SetAutoInterleaveCrossFerruled(bool v) { fAutoInterleaveCrossFerruled = v; }

    // Navigation.
    void First();
    void Prior();
    void Next();
    void Last();
    void Longest();
    void Shortest();
    void Original();
    void ChooseEntry(int aIndex);

    // Marking on the "Unchanged" row: positions are 1-based.
    void MarkPress(int aPos, bool aShift);
    void MarkMove(int aPos);
    void MarkRelease(Qt::KeyboardModifiers aMods);
    void Transfer();
    void InsertCharacter(QChar aChar);
    void Undo();
    void Clear();
    void Exclude();
    void MoreInfo();
    // Both values are needed to name a method: fixed positions and cross ferruling share ttmFixed
    // and differ only in the user type.
    void SetMethod(TTransformTextMode aMode, TUserTransformType aUser);

    int NextTargetPos() const;
    // Returns a reference to the member, so it follows later changes of the sample; copy it to
    // keep an old value.
    const QString& Current() const { return fCurrent; }
    int OutputIndex() const { return fOutputIndex; }
    const QString& OutputText() const { return fOutputText; }
    int SelStart() const { return SelStartPos; }
    int SelEnd() const { return SelEndPos; }
    // Null while no block is pending. The window keeps ownership, so the pointer must not be
    // deleted or held after fCurrentTrans is replaced.
    const TBasePositionalTransform* PendingBlock() const { return fCurrentTrans.get(); }
    static TColor BlockColor(int aIndex);
    const std::vector<QAction*>& InsertActions() const { return fInsertActions; }

    // These pointers have no initialisers and must be assigned before anything reads them.
    QLabel* lblHeader;
    QLabel* lblPage;
    QToolBar* tbrCommands;
    QAction* actLongest;
    QAction* actShortest;
    QAction* actOriginal;
    QAction* actFirst;
    QAction* actPrior;
    QAction* actNext;
    QAction* actLast;
    QAction* actTransfer;
    QAction* actInsert;
    QAction* actExclude;
    QAction* actUndo;
    QAction* actClear;
    QMenu* mnuInsert;
    TCharRow* grdUnchanged;
    TCharRow* grdTransformed;
    QCheckBox* chkAlternate;
    QCheckBox* chkStripWhitespace;
    QCheckBox* chkDisable;
    QRadioButton* rbFixed;
    QRadioButton* rbProportional;
    QRadioButton* rbPattern;
    QRadioButton* rbCrossFerrule;
    QLabel* lblMoreInfo;
    QWidget* shpOriginal;
    QLabel* lblOriginal;
    plat::Button* btnOK;
    plat::Button* btnCancel;

protected:
    bool CloseQuery() override;
    void showEvent(QShowEvent* e) override;

private:
    friend class TCharRow;
    void Reset();
    void TakeSnapshot();
    void SetSample(const QString& aText);
    void RefreshTransformed();
    void EmptyTransformed();
    void MethodReaction();
    void SetRadioButtons();
    void UpdateCommands();
    void FitWidth();
    void BuildInsertMenu();
    void DiscardPending();

    QString fMergeSeparator;
    TOutputStrings* fOutput;
    TOutputTransformList* fTransformList;
    QString fCurrent;
    // Starts outside the zero-based entries, so -1 cannot be mistaken for the first entry.
    int fOutputIndex = -1;
    int fLongestIndex = 0;
    int fShortestIndex = 0;
    // Positions count from 1, so -1 in both fields cannot name a character.
    int SelStartPos = -1;
    int SelEndPos = -1;
    // Sole owner of the pending block; moving it elsewhere leaves null here, which PendingBlock
    // then returns.
    std::unique_ptr<TBasePositionalTransform> fCurrentTrans;
    QString fOutputText;
    TTransformOwnerMap fArray;
    int fCellCount = 0;
    int fLineNumber = 0;
    // The starting pair ttmFixed and ttUserDefined is the one the method chooser lists as "Fixed
    // Positions".
    TTransformTextMode fPrevTransformTextMode = ttmFixed;
    TUserTransformType fPrevUserTransformType = ttUserDefined;
    bool fPrevStripWhitespace = false;
    TTransformOutputMode fPrevOutputMode = tomTransformed;
    bool fShiftIsDown = false;
    bool fMouseIsDown = false;
    bool fUpdatingUI = false;
    bool fShowOriginalHint = false;
    bool fAutoInterleaveCrossFerruled = false;
    std::vector<QAction*> fInsertActions;
};

// "Manage text transformations" with "(%d items)" when there are any.
QString TransformHint(int aCount);
