#pragma once
// The object tree of the component streaming system, as plain C++ objects:
//   Persistent  - has class information and published properties;
//   Component   - has an owner, a name and the components it owns (it frees
//                 them when it is freed);
//   Control     - has a parent windowed control, a position and a size;
//   WinControl  - has child controls (it frees them when it is freed).
// Nothing here is ever shown: document nodes use the tree and the streaming.
#include "platform/vcl/ClassInfo.h"

#include <QString>

#include <functional>
#include <vector>

namespace plat {

class Filer;
class Reader;
class WinControl;

class Persistent {
public:
    Persistent() = default;
    Persistent(const Persistent&) = delete;
    Persistent& operator=(const Persistent&) = delete;
    virtual ~Persistent() = default;

    using inherited = void;
    static const ClassInfo& staticClassInfo();
    static void declareProperties(PropertyTable<Persistent>&) {}
    virtual const ClassInfo& classInfo() const { return staticClassInfo(); }
    const QString& className() const { return classInfo().name(); }
    bool inheritsFrom(const ClassInfo& c) const { return classInfo().inheritsFrom(c); }

    // Copies source into this object through source.assignTo(*this).
    virtual void assign(const Persistent& source);

    // Properties stored besides the published ones (written after them);
    // see Filer in ComponentStream.h.
    virtual void defineProperties(Filer&) {}

protected:
    // Copies this object into dest; the base raises EConvertError
    // ("Cannot assign a X to a Y").
    virtual void assignTo(Persistent& dest) const;
};

class Component : public Persistent {
    PLAT_CLASS(Component, Persistent)
public:
    explicit Component(Component* owner);
    ~Component() override;

    Component* owner() const { return m_owner; }
    // Names are compared without case; the stream stores them as written.
    const QString& name() const { return m_name; }
    virtual void setName(const QString& name) { m_name = name; }
    int32_t tag() const { return m_tag; }
    void setTag(int32_t tag) { m_tag = tag; }

    int componentCount() const { return int(m_components.size()); }
    Component* component(int index) const { return m_components.at(size_t(index)); }
    // The first owned component of that name (case-insensitive), or nullptr.
    Component* findComponent(const QString& name) const;
    // Moves a component into (or out of, with nullptr) this owner's list.
    void insertComponent(Component* c);
    void removeComponent(Component* c);

    // True from the moment the stream reader creates (or starts reading) the
    // component until its loaded hook runs.
    bool isLoading() const { return m_loading; }
    void setLoading(bool on) { m_loading = on; }

    // The stream's hooks.
    // The children written as child entries of this component when root is
    // the record's root (none for a plain component).
    virtual void getChildren(const std::function<void(Component*)>& proc, const Component* root) const;
    // Makes this component a child of parent when read as its child entry.
    virtual void setParentComponent(Component* parent);
    virtual Component* parentComponent() const { return nullptr; }
    // This component as a windowed control, or nullptr: what a dynamic_cast
    // answers, without walking the class tree for every child read.
    virtual WinControl* asWinControl() { return nullptr; }
    // Reads this component's properties and children; override to install a
    // read-error handler (Reader::setOnError) around the inherited call.
    virtual void readState(Reader& reader);
    // Runs after the whole record has been read (isLoading() already false).
    virtual void loaded() {}

private:
    friend class Reader;
    Reader* m_reader = nullptr; // the reader that holds it for its loaded hook
    Component* m_owner = nullptr;
    QString m_name;
    int32_t m_tag = 0;
    bool m_loading = false;
    std::vector<Component*> m_components;
};

class Control : public Component {
    PLAT_CLASS(Control, Component)
public:
    explicit Control(Component* owner);
    ~Control() override;

    WinControl* parent() const { return m_parent; }
    virtual void setParent(WinControl* parent);

    int32_t left() const { return m_left; }
    int32_t top() const { return m_top; }
    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    void setLeft(int32_t v) { m_left = v; }
    void setTop(int32_t v) { m_top = v; }
    void setWidth(int32_t v) { m_width = v; }
    void setHeight(int32_t v) { m_height = v; }
    void setBounds(int32_t left, int32_t top, int32_t width, int32_t height);
    bool visible() const { return m_visible; }
    void setVisible(bool v) { m_visible = v; }

    void setParentComponent(Component* parent) override;
    Component* parentComponent() const override;

private:
    friend class WinControl;
    WinControl* m_parent = nullptr;
    int32_t m_left = 0;
    int32_t m_top = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    bool m_visible = true;
};

class WinControl : public Control {
    PLAT_CLASS(WinControl, Control)
public:
    explicit WinControl(Component* owner);
    // Frees every child control first (whoever owns it).
    ~WinControl() override;

    // Child controls: the non-windowed ones first, then the windowed ones,
    // each group in the order they were added.
    int controlCount() const { return int(m_controls.size() + m_winControls.size()); }
    Control* control(int index) const;
    int indexOfControl(const Control* c) const;
    // Moves a child to position index among the children of its group.
    void setChildOrder(Control* c, int index);

    void getChildren(const std::function<void(Component*)>& proc, const Component* root) const override;
    WinControl* asWinControl() override { return this; }

private:
    friend class Control;
    void insertControl(Control* c);
    void removeControl(Control* c);

    std::vector<Control*> m_controls;
    std::vector<Control*> m_winControls;
};

} // namespace plat
