#pragma once
// The data-entry button tags: every command of a wheel panel, the import
// menu and a dropped file travels as one of these from a panel to its build,
// its build layers and the data-entry window; each level runs its own tags
// and hands the others on with the same arguments.
#include <QString>
#include <array>
#include <functional>

class QObject;
class QWidget;

enum TButtonTagEx : int {
    btMenu,
    btNewPanel,
    btMoveTo,
    btCopyTo,
    btShiftLeft,
    btShiftRight,
    btImpMnu,
    btImpIDS,
    btImpCSV,
    btImpGS1CSV,
    btImpXLS,
    btLWImp,
    btLWAssets,
    btLWLogout,
    btImpPaste,
    btImpOEMCSV,
    btSeq,
    btRepeat,
    btESym,
    btSym,
    btDate,
    btImage,
    btEditSelAll,
    btEditCut,
    btEditCopy,
    btEditPaste,
    btEditDelete,
    btEditUndo,
    btRemovePanel,
    btApply,
    btRemoveAllPanels,
    btImpAEM,
    btRepeatLast
};

constexpr int ButtonTagCount = btRepeatLast + 1;

// The hint a tag's button shows (empty where it has none).
QString ButtonTagHint(TButtonTagEx tag);
// The tag's name as written in code ("btImpXLS").
QString ButtonTagName(TButtonTagEx tag);

// Sender, tag, handled (out) and a text: a file name or pasted text.
using TButtonTagEventEx = std::function<void(QObject* Sender, TButtonTagEx tag, bool& handled, const QString& text)>;

// One button per tag (nullptr where a toolbar has none).
using TButtonArray = std::array<QWidget*, ButtonTagCount>;
