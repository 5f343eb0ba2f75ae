#pragma once
// A window's commands as data: each with its name, category, tag, caption,
// hint, check state, radio group and shortcut; and the ribbon pages with the
// tool bars they hold. foundation/ui/RibbonCommands makes the QActions and
// the ribbon from these tables; nothing here knows a widget, so a window's
// tables are proven without one.
#include <QString>

#include <vector>

struct TCommandDef {
    const char* Name;
    const char* Category;
    int Tag;
    const char* Caption; // UTF-8; "\n" breaks a ribbon button's caption in two lines
    const char* Hint;
    bool AutoCheck;       // toggles its own checked state
    int GroupIndex;       // non-zero: a radio group
    bool Checked;         // at start
    const char* ShortCut; // QKeySequence text, or empty

    QString caption() const { return QString::fromUtf8(Caption); }
    QString hint() const { return QString::fromUtf8(Hint); }
    QString name() const { return QString::fromLatin1(Name); }
    QString category() const { return QString::fromLatin1(Category); }
    bool Checkable() const { return AutoCheck || GroupIndex != 0 || Checked; }
};

struct TRibbonPageDef {
    const char* Name;
    const char* Caption; // "&&" shows as one ampersand
    int Tag;             // 0 always shown, 1 contextual, 2 never shown
    const char* Hint;
    std::vector<const char*> Toolbars; // in order; "" an unnamed one
};

struct TToolbarCaption {
    const char* Name;
    QString Caption;
    QString Compact; // empty: the caption
};

// What a ribbon tool bar holds, in order: the buttons of commands, column
// breaks, and places where the window puts controls of its own.
struct TRibbonItemDef {
    enum Kind { Large, Small, Column, Controls };
    const char* Toolbar;
    Kind What;
    const char* Name; // the command, or the name the window knows the controls by
};
