#pragma once
// Typed access to the child nodes of a document node, and new parts that
// their node owns and holds as a child.
#include "platform/vcl/Component.h"

// The children of class T, in child order.
template <typename T> int CountChildren(const plat::WinControl& node)
{
    int n = 0;
    for (int i = 0; i < node.controlCount(); ++i)
        n += plat::ClassCast<T>(node.control(i)) != nullptr;
    return n;
}

// The index-th child of class T, nullptr beyond the last.
template <typename T> T* ChildAt(const plat::WinControl& node, int index)
{
    for (int i = 0, k = 0; i < node.controlCount(); ++i)
        if (auto* c = plat::ClassCast<T>(node.control(i)); c && k++ == index)
            return c;
    return nullptr;
}

template <typename T> T* MakeChildNode(plat::WinControl* node)
{
    auto* c = new T(node);
    c->setParent(node);
    return c;
}
