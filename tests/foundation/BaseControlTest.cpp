/*
 * Checks the name rules, streaming, assignment and class registration of the non-visual base
 * controls. The streaming tests spell out component records byte by byte, so they pin the stored
 * format as well as a round trip through it. Name changes may open a dialog, so a scoped helper
 * answers those and keeps their texts for counting. Classes are registered before records are read
 * or controls are made by class name.
 */
#include "foundation/BaseControl.h"
#include "foundation/ui/Confirm.h"
#include "foundation/FoundationClasses.h"
#include "platform/vcl/ClassRegistry.h"
#include "platform/vcl/ComponentStream.h"
#include "platform/vcl/PropertyAccess.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Answers every dialog that opens while it lives and keeps its texts.
class DialogCloser {
public:
    // The installed callback holds this object's address, so the object must stay in place for its
    // whole life, and the destructor removes the callback before the text list goes away.
    // Answering with cancel lets the dialog call return without a user.
    DialogCloser()
    {
        SetDialogAutomation([this](TfrmConfirm& f) {
            m_texts << f.Header() + '\n' + f.GetPrompt();
            return int(plat::mrCancel);
        });
    }
    ~DialogCloser() { SetDialogAutomation(nullptr); }
    const QStringList& texts() const { return m_texts; }

private:
    QStringList m_texts;
};

// Puts the length in one byte before the text, so it suits texts of at most 255 bytes; an empty
// text becomes a single zero byte.
QByteArray ps(const QByteArray& s) { return char(s.size()) + s; }

} // namespace

TEST(NamedControl, UserNameDropsCommaAndAtAndTellsOnce)
{
    const char* message = "No \",\" or \"@\" Allowed in Names";
    TNamedControl node(nullptr);
    {
        DialogCloser closer;
        // Two forbidden characters are dropped in one call, yet one message is expected, not one
        // for each character.
        node.SetUsername("a,b@c");
        EXPECT_EQ(node.UserName(), "abc");
        ASSERT_EQ(closer.texts().size(), 1);
        EXPECT_TRUE(closer.texts().at(0).contains(message)) << closer.texts().at(0).toStdString();
    }
    {
        DialogCloser closer;
        node.SetUsername("Build 1");
        EXPECT_EQ(node.UserName(), "Build 1");
        EXPECT_TRUE(closer.texts().isEmpty());
    }
    {
        // Also while a name is read back from a record.
        registerFoundationClasses();
        // The value bytes are 6, then length 3, then the text. The two closing zeros end the
        // property list and the child list; they are added as single chars because a string
        // literal would stop at the first zero.
        const QByteArray bytes = "TPF0" + ps("TNamedControl") + ps("") + ps("UserName") + "\x06\x03" "x@y" + '\0' + '\0';
        DialogCloser closer;
        TNamedControl back(nullptr);
        plat::ReadComponent(bytes, back);
        EXPECT_EQ(back.UserName(), "xy");
        EXPECT_EQ(closer.texts().size(), 1);
    }
}

TEST(NamedControl, StreamsUserNameButNeverGeometry)
{
    registerFoundationClasses();
    TNamedControl root(nullptr);
    // Bounds are given distinct values so that geometry written by mistake would show up as extra
    // bytes below.
    root.setBounds(10, 20, 300, 400);
    root.SetUsername("Root");
    auto* child = new TNamedControl(&root);
    child->setParent(&root);
    child->SetUsername("Kid");
    // Owned by the root but parented to the child. The expected bytes nest it inside the child's
    // record, so the stream follows parents, not owners.
    auto* plain = new TBaseControl(&root);
    plain->setParent(child);

    const QByteArray bytes = plat::WriteComponent(root);
    // A record is its class name, its empty component name, its properties, a zero, its children
    // and another zero. The last two zeros therefore close the child lists of "Kid" and "Root", in
    // that order.
    const QByteArray expected = "TPF0" + ps("TNamedControl") + ps("") + ps("UserName") + "\x06\x04" "Root" + '\0'
        + ps("TNamedControl") + ps("") + ps("UserName") + "\x06\x03" "Kid" + '\0'
        + ps("TBaseControl") + ps("") + '\0' + '\0'
        + '\0' + '\0';
    // Hex text makes a mismatch readable in the failure message, where raw zeros and control bytes
    // would not be.
    EXPECT_EQ(bytes.toHex(' ').toStdString(), expected.toHex(' ').toStdString());

    TNamedControl back(nullptr);
    plat::ReadComponent(bytes, back);
    EXPECT_EQ(back.UserName(), "Root");
    ASSERT_EQ(back.controlCount(), 1);
    auto* kid = dynamic_cast<TNamedControl*>(back.control(0));
    ASSERT_TRUE(kid);
    EXPECT_EQ(kid->UserName(), "Kid");
    EXPECT_EQ(kid->parent(), &back);
    ASSERT_EQ(kid->controlCount(), 1);
    EXPECT_EQ(kid->control(0)->className(), "TBaseControl");
    EXPECT_FALSE(kid->visible());
    // Writing the loaded tree again must give the same bytes, which also covers parts of the tree
    // not checked one by one above.
    EXPECT_EQ(plat::WriteComponent(back), bytes);

    // A record that names the parent still reads; the tree decides the parent.
    const QByteArray withParent = "TPF0" + ps("TNamedControl") + ps("") + '\0'
        + ps("TNamedControl") + ps("") + ps("Parent") + "\x07\x05" "Owner" + '\0' + '\0' + '\0';
    TNamedControl again(nullptr);
    plat::ReadComponent(withParent, again);
    ASSERT_EQ(again.controlCount(), 1);
    EXPECT_EQ(again.control(0)->parent(), &again);
}

TEST(NamedControl, AssignCopiesTheUserNameOnlyBetweenNamedNodes)
{
    TNamedControl a(nullptr), b(nullptr);
    a.SetUsername("Counter");
    b.assign(a);
    EXPECT_EQ(b.UserName(), "Counter");
    TBaseControl plain(nullptr);
    EXPECT_NO_THROW(plain.assign(a)); // silently nothing
    // The other direction fails loudly: a named control needs a named source, while a plain one
    // accepts the call and ignores it.
    EXPECT_THROW(a.assign(plain), plat::EConvertError);
}

TEST(NamedControl, RegisteredAndPublishedByName)
{
    registerFoundationClasses();
    // Class lookup ignores case, so "tnamedcontrol" finds the same class info.
    EXPECT_EQ(plat::FindClass("tnamedcontrol"), &TNamedControl::staticClassInfo());
    EXPECT_EQ(plat::FindClass("TBaseControl"), &TBaseControl::staticClassInfo());
    TNamedControl owner(nullptr);
    auto* n = static_cast<TNamedControl*>(plat::CreateComponent("TNamedControl", &owner));
    EXPECT_FALSE(n->visible());
    plat::SetPropText(*n, "UserName", "Label 2");
    EXPECT_EQ(n->UserName(), "Label 2");
    EXPECT_THROW(plat::SetPropText(*n, "Owner", "x"), plat::EPropertyError); // read only
    // Both properties exist but are marked as not stored. That keeps them out of written records
    // while a record that holds "Parent" can still be read.
    EXPECT_FALSE(TNamedControl::staticClassInfo().findProperty("Left")->stored);
    EXPECT_FALSE(TNamedControl::staticClassInfo().findProperty("Parent")->stored);
}
