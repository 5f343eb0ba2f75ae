#include "platform/vcl/Component.h"

#include "platform/rtl/Exception.h"
#include "platform/vcl/ComponentStream.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace plat {

// ---- class information -----------------------------------------------------

QString PropInfo::nameOfValue(int64_t value) const
{
    if (kind == PropKind::Enumeration)
        return value >= 0 && value < names.size() ? names.at(int(value)) : QString();
    for (const auto& [n, v] : identifiers)
        if (v == value)
            return n;
    return QString();
}

namespace {

// Qt's comparison without case, for a value name and an ASCII text: ASCII
// letters fold and nothing else folds to them; a name with another
// character is left to Qt.
bool sameValueName(const QString& n, QLatin1StringView text)
{
    const qsizetype size = text.size();
    if (n.size() != size)
        return false;
    const QChar* t = n.constData();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t a = t[i].unicode();
        const auto b = static_cast<unsigned char>(text[i].toLatin1());
        if (a >= 0x80)
            return n.compare(text, Qt::CaseInsensitive) == 0;
        if (a != b && ((a | 0x20) != (b | 0x20) || (a | 0x20) < 'a' || (a | 0x20) > 'z'))
            return false;
    }
    return true;
}

} // namespace

bool PropInfo::valueOfName(QLatin1StringView name, int64_t& value) const
{
    if (kind == PropKind::Enumeration) {
        for (int i = 0; i < names.size(); ++i) {
            if (sameValueName(names.at(i), name)) {
                value = i;
                return true;
            }
        }
        return false;
    }
    for (const auto& [n, v] : identifiers) {
        if (sameValueName(n, name)) {
            value = v;
            return true;
        }
    }
    return false;
}

bool PropInfo::valueOfName(const QString& name, int64_t& value) const
{
    if (kind == PropKind::Enumeration) {
        for (int i = 0; i < names.size(); ++i) {
            if (names.at(i).compare(name, Qt::CaseInsensitive) == 0) {
                value = i;
                return true;
            }
        }
        return false;
    }
    for (const auto& [n, v] : identifiers) {
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            value = v;
            return true;
        }
    }
    return false;
}

bool ClassInfo::inheritsFrom(const ClassInfo& other) const
{
    for (const ClassInfo* c = this; c; c = c->m_parent)
        if (c == &other)
            return true;
    return false;
}

namespace {

// Runs for every property a record holds. Case folding maps each code unit
// to one, so only names of the same length can match, and where both
// characters are ASCII it is plain lower-casing; a name with any other
// character is left to Qt.
template <typename Name> bool sameName(const PropInfo& p, Name name)
{
    const qsizetype n = name.size();
    if (p.name.size() != n)
        return false;
    const QChar* t = p.name.constData();
    qsizetype i = 0;
    bool other = false;
    for (; i < n; ++i) {
        const char16_t a = QChar(name[i]).unicode(), b = t[i].unicode();
        if (a >= 0x80 || b >= 0x80) {
            other = true;
            break;
        }
        if (a != b && ((a | 0x20) != (b | 0x20) || (a | 0x20) < 'a' || (a | 0x20) > 'z'))
            break;
    }
    return i == n || (other && p.name.compare(name, Qt::CaseInsensitive) == 0);
}

template <typename Name>
const PropInfo* findPropertyIn(const std::vector<PropInfo>& properties, Name name)
{
    for (const PropInfo& p : properties)
        if (sameName(p, name))
            return &p;
    return nullptr;
}

} // namespace

const PropInfo* ClassInfo::findProperty(const QString& name) const
{
    return findPropertyIn(m_properties, QStringView(name));
}

namespace {

// From the length and three characters, folded as ASCII letters fold (other
// characters may collide; the comparison after the hash decides).
template <typename Name> uint32_t nameHash(Name name)
{
    const qsizetype n = name.size();
    const auto at = [&](qsizetype i) { return uint32_t(QChar(name[i]).unicode() | 0x20); };
    const uint32_t h = (((uint32_t(n) * 0x9E3779B1u) ^ at(0)) * 0x85EBCA77u ^ (at(n / 2) << 8) ^ (at(n - 1) << 16))
                       * 0xC2B2AE3Du;
    return h ^ (h >> 16); // the high bits hold every input, the table uses the low ones
}

} // namespace

bool& ClassInfo::HashedLookup()
{
    static bool on = true;
    return on;
}

const ClassInfo::LookupTable& ClassInfo::lookupTable() const
{
    if (const LookupTable* t = m_lookup.table.load(std::memory_order_acquire))
        return *t;
    const std::lock_guard<std::mutex> lock(m_lookup.building);
    if (const LookupTable* t = m_lookup.table.load(std::memory_order_relaxed))
        return *t;
    auto table = std::make_unique<LookupTable>();
    size_t size = 8;
    while (size < 2 * m_properties.size())
        size *= 2;
    table->cells.assign(size, LookupTable::Cell{});
    table->usable = true;
    for (size_t i = 0; i < m_properties.size(); ++i) {
        const QString& name = m_properties[i].name;
        // The Kelvin sign and its like fold to ASCII letters: no hash of an
        // ASCII name finds such a name, so such a table is searched in full.
        if (name.isEmpty() || std::any_of(name.begin(), name.end(), [](QChar c) { return c.unicode() >= 0x80; })) {
            table->usable = false;
            break;
        }
        table->ascii.push_back(name.toLatin1());
        const uint32_t h = nameHash(QStringView(name));
        size_t s = h & (size - 1);
        while (table->cells[s].index >= 0)
            s = (s + 1) & (size - 1);
        table->cells[s] = {h, int32_t(i)};
    }
    if (table->usable) {
        table->guesses.resize(m_properties.size());
        for (size_t i = 0; i < m_properties.size(); ++i)
            // A dotted name is a path to the reader, never one property.
            if (findPropertyIn(m_properties, QStringView(m_properties[i].name)) == &m_properties[i]
                && !m_properties[i].name.contains(QLatin1Char('.')))
                table->guesses[i] = {table->ascii[i].constData(), table->ascii[i].size()};
    }
    m_lookup.table.store(table.get(), std::memory_order_release);
    return *table.release();
}

const PropInfo* ClassInfo::findProperty(QLatin1StringView name) const
{
    const qsizetype n = name.size();
    if (!HashedLookup() || n == 0)
        return findPropertyIn(m_properties, name);
    const LookupTable& t = lookupTable();
    if (!t.usable)
        return findPropertyIn(m_properties, name);
    // Equal names hash alike and were entered in table order, so the first
    // match along the probe is the first in the table. Records spell names
    // as declared: the exact bytes are tried before the folded comparison.
    // A name with a byte above 0x7F needs no test of its own: no Latin-1
    // letter folds to an ASCII one, so it matches nothing here, as in a scan.
    const uint32_t h = nameHash(name);
    const size_t mask = t.cells.size() - 1;
    for (size_t s = h & mask; t.cells[s].index >= 0; s = (s + 1) & mask) {
        const LookupTable::Cell& c = t.cells[s];
        if (c.hash != h)
            continue;
        const QByteArray& exact = t.ascii[size_t(c.index)];
        const PropInfo& p = m_properties[size_t(c.index)];
        if (exact.size() == n && (std::memcmp(exact.constData(), name.data(), size_t(n)) == 0 || sameName(p, name)))
            return &p;
    }
    return nullptr;
}

const PropInfo* ClassInfo::predictProperty(QLatin1StringView name, size_t& hint) const
{
    const LookupTable* t = m_lookup.table.load(std::memory_order_acquire);
    if (!t)
        t = &lookupTable();
    const qsizetype n = name.size();
    if (!t->usable || !HashedLookup())
        return nullptr;
    // A few steps ahead: properties at their default are not stored.
    const size_t end = std::min(t->guesses.size(), hint + 8);
    for (size_t i = hint; i < end; ++i) {
        const LookupTable::Guess& g = t->guesses[i];
        if (g.size != n)
            continue;
        // Eight bytes at a time: names are short.
        const char* a = g.bytes;
        const char* b = name.data();
        qsizetype k = 0;
        for (; k + 8 <= n; k += 8) {
            uint64_t x, y;
            std::memcpy(&x, a + k, 8);
            std::memcpy(&y, b + k, 8);
            if (x != y)
                break;
        }
        if (k + 8 <= n)
            continue;
        while (k < n && a[k] == b[k])
            ++k;
        if (k == n) {
            hint = hintAfter(&m_properties[i]);
            return &m_properties[i];
        }
    }
    return nullptr;
}

// ---- Persistent --------------------------------------------------------------

const ClassInfo& Persistent::staticClassInfo()
{
    static const ClassInfo info(QStringLiteral("TPersistent"), nullptr);
    return info;
}

void Persistent::assign(const Persistent& source) { source.assignTo(*this); }

void Persistent::assignTo(Persistent& dest) const
{
    throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2").arg(className(), dest.className()));
}

// ---- Component ---------------------------------------------------------------

PLAT_DEFINE_CLASS_NAMED(Component, "TComponent")

void Component::declareProperties(PropertyTable<Component>& p)
{
    // The name travels in the entry header, never as a property.
    p.string("Name", &Component::name, [](Component& c, const QString& v) { c.setName(v); }).stored(false);
    p.integer("Tag", &Component::m_tag).def(0);
}

Component::Component(Component* owner)
{
    if (owner)
        owner->insertComponent(this);
}

Component::~Component()
{
    if (m_reader)
        m_reader->forget(this);
    // Each owned component removes itself from the list while it is freed.
    while (!m_components.empty())
        delete m_components.back();
    if (m_owner)
        m_owner->removeComponent(this);
}

Component* Component::findComponent(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    for (Component* c : m_components)
        if (c->m_name.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

void Component::insertComponent(Component* c)
{
    if (!c || c->m_owner == this)
        return;
    if (c->m_owner)
        c->m_owner->removeComponent(c);
    m_components.push_back(c);
    c->m_owner = this;
}

void Component::removeComponent(Component* c)
{
    // From the back: an owner frees its components last first.
    auto it = std::find(m_components.rbegin(), m_components.rend(), c);
    if (it != m_components.rend()) {
        m_components.erase(std::next(it).base());
        c->m_owner = nullptr;
    }
}

void Component::getChildren(const std::function<void(Component*)>&, const Component*) const {}

void Component::setParentComponent(Component*) {}

void Component::readState(Reader& reader) { reader.readData(*this); }

// ---- Control -----------------------------------------------------------------

PLAT_DEFINE_CLASS_NAMED(Control, "TControl")

void Control::declareProperties(PropertyTable<Control>& p)
{
    p.integer("Left", &Control::m_left);
    p.integer("Top", &Control::m_top);
    p.integer("Width", &Control::m_width);
    p.integer("Height", &Control::m_height);
}

Control::Control(Component* owner) : Component(owner) {}

Control::~Control()
{
    if (m_parent)
        m_parent->removeControl(this);
}

void Control::setParent(WinControl* parent)
{
    if (parent == m_parent)
        return;
    // A control cannot become its own ancestor.
    for (Control* p = parent; p; p = p->m_parent)
        if (p == this)
            throw Exception(QStringLiteral("Control '%1' cannot be its own parent").arg(name()));
    if (m_parent)
        m_parent->removeControl(this);
    if (parent)
        parent->insertControl(this);
}

void Control::setBounds(int32_t left, int32_t top, int32_t width, int32_t height)
{
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
}

void Control::setParentComponent(Component* parent)
{
    if (WinControl* w = parent ? parent->asWinControl() : nullptr)
        setParent(w);
}

Component* Control::parentComponent() const { return m_parent; }

// ---- WinControl --------------------------------------------------------------

PLAT_DEFINE_CLASS_NAMED(WinControl, "TWinControl")

void WinControl::declareProperties(PropertyTable<WinControl>&) {}

WinControl::WinControl(Component* owner) : Control(owner) {}

WinControl::~WinControl()
{
    while (controlCount() > 0)
        delete control(controlCount() - 1);
}

Control* WinControl::control(int index) const
{
    const int n = int(m_controls.size());
    return index < n ? m_controls.at(size_t(index)) : m_winControls.at(size_t(index - n));
}

int WinControl::indexOfControl(const Control* c) const
{
    for (int i = 0; i < controlCount(); ++i)
        if (control(i) == c)
            return i;
    return -1;
}

void WinControl::setChildOrder(Control* c, int index)
{
    if (!c)
        return;
    auto& list = c->asWinControl() ? m_winControls : m_controls;
    auto it = std::find(list.begin(), list.end(), c);
    if (it == list.end())
        return;
    list.erase(it);
    index = std::clamp(index, 0, int(list.size()));
    list.insert(list.begin() + index, c);
}

void WinControl::getChildren(const std::function<void(Component*)>& proc, const Component* root) const
{
    for (int i = 0; i < controlCount(); ++i) {
        Control* c = control(i);
        if (c->owner() == root)
            proc(c);
    }
}

void WinControl::insertControl(Control* c)
{
    (c->asWinControl() ? m_winControls : m_controls).push_back(c);
    c->m_parent = this;
}

void WinControl::removeControl(Control* c)
{
    // From the back: a parent frees its children last first.
    for (auto* list : {&m_controls, &m_winControls}) {
        auto it = std::find(list->rbegin(), list->rend(), c);
        if (it != list->rend()) {
            list->erase(std::next(it).base());
            c->m_parent = nullptr;
            return;
        }
    }
}

} // namespace plat
