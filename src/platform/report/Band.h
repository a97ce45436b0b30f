#pragma once
#include "Component.h"
#include "Units.h"

#include <functional>
#include <memory>
#include <vector>

namespace report {

class Group;

// A horizontal strip of the page printed as a unit: the page header and footer, a group's header
// or footer, the detail (once per row) or the summary (once, after the last row). A band that can
// grow takes the height its stretching memos need; a band of height 0 prints nothing.
class Band {
public:
    enum class Kind { PageHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };

    explicit Band(Kind kind, Group* group = nullptr);
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;

    Kind kind() const { return m_kind; }
    Group* group() const { return m_group; }

    Coord height() const { return m_height; }
    void setHeight(Coord height) { m_height = height; }
    bool canGrow() const { return m_canGrow; }
    void setCanGrow(bool grow) { m_canGrow = grow; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    // A band that must not open a page on its own (a total, a closing row): when it does not fit
    // where it is, the lines placed just before it go to the next page with it.
    bool keepWithPrevious() const { return m_keepWithPrevious; }
    void setKeepWithPrevious(bool keep) { m_keepWithPrevious = keep; }

    // Runs each time the band prints, before its components are read, with the data on the row
    // being printed.
    void setBeforePrint(std::function<void()> handler) { m_beforePrint = std::move(handler); }
    const std::function<void()>& beforePrint() const { return m_beforePrint; }

    template <typename T, typename... Args> T* add(Args&&... args)
    {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        adopt(std::move(c));
        return raw;
    }
    void adopt(std::unique_ptr<Component> component);
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }
    Component* findComponent(const QString& name) const;

private:
    Kind m_kind;
    Group* m_group;
    Coord m_height = 0;
    bool m_canGrow = false;
    bool m_visible = true;
    bool m_keepWithPrevious = false;
    std::function<void()> m_beforePrint;
    std::vector<std::unique_ptr<Component>> m_components;
};

} // namespace report
