#pragma once

#include <string>

namespace kivtest {

// The demo database's connection texts from the environment (scripts/pg.sh env): libpq's form
// (KIV_DEMO_PG) and the program's own (KIV_DEMO_CONN). A missing text is a test failure. Tests that
// only read use this database directly.
std::string demoPgConnectionText();
std::string demoConnectionText();

// A private copy of the demo database for a test that writes, made from the template
// kivb_demo_tpl and dropped when the object goes, so parallel tests never see each other's rows.
class DemoDatabase
{
public:
    DemoDatabase();
    ~DemoDatabase();
    DemoDatabase(const DemoDatabase &) = delete;
    DemoDatabase &operator=(const DemoDatabase &) = delete;

    // False when the copy could not be made (the failure is already reported).
    bool isReady() const { return m_ready; }
    const std::string &name() const { return m_name; }
    const std::string &pgConnectionText() const { return m_pgText; }
    const std::string &connectionText() const { return m_connText; }

private:
    std::string m_name;
    std::string m_pgText;
    std::string m_connText;
    bool m_ready = false;
};

} // namespace kivtest
