#include "foundation/BaseControl.h"

#include "foundation/NamingHost.h"

#include <algorithm>

PLAT_DEFINE_CLASS(TBaseControl)

void TBaseControl::declareProperties(plat::PropertyTable<TBaseControl>& p)
{
    // Republished as not stored: a node's control geometry is never written.
    p.integer("Left", &TBaseControl::left, &TBaseControl::setLeft).stored(false);
    p.integer("Top", &TBaseControl::top, &TBaseControl::setTop).stored(false);
    p.integer("Width", &TBaseControl::width, &TBaseControl::setWidth).stored(false);
    p.integer("Height", &TBaseControl::height, &TBaseControl::setHeight).stored(false);
}

TBaseControl::TBaseControl(plat::Component* AOwner) : plat::WinControl(AOwner) { setVisible(false); }

void TBaseControl::UnDump() {}

void TBaseControl::Dump(const QString&, bool) {}

PLAT_DEFINE_CLASS(TNamedControl)

void TNamedControl::declareProperties(plat::PropertyTable<TNamedControl>& p)
{
    p.string("UserName", &TNamedControl::FUserName, &TNamedControl::SetUsername);
    p.reference("Owner", &TNamedControl::owner, nullptr);
    // Published for editors; the tree itself records the parent, so it is
    // not written (a record that holds it is still read).
    p.reference("Parent", &TNamedControl::parent, [](TNamedControl& c, plat::Component* v) {
         if (auto* w = dynamic_cast<plat::WinControl*>(v))
             c.setParent(w);
     }).stored(false);
}

TNamedControl::TNamedControl(plat::Component* AOwner) : TBaseControl(AOwner) {}

void TNamedControl::SetUsername(const QString& Value)
{
    // Nearly every name is clean: one pass over it tells, and the text is shared.
    if (std::none_of(Value.cbegin(), Value.cend(), [](QChar c) { return c == u',' || c == u'@'; })) {
        FUserName = Value;
        return;
    }
    QString cleaned = Value;
    cleaned.remove(QLatin1Char(','));
    cleaned.remove(QLatin1Char('@'));
    FUserName = cleaned;
    if (cleaned.size() != Value.size())
        NamingHost().NameCharactersRemoved({QStringLiteral("No \",\" or \"@\" Allowed in Names"), QString(), QString()});
}

void TNamedControl::Dump(const QString& caption, bool bPerform) { TBaseControl::Dump(caption, bPerform); }

void TNamedControl::assignTo(plat::Persistent& Dest) const
{
    if (auto* named = dynamic_cast<TNamedControl*>(&Dest))
        named->FUserName = FUserName;
}
