#pragma once

#include "platform/classes/tcollectionitem.h"

#include <QString>

#include <memory>
#include <vector>

namespace kiv {

class ClassInfo;
class TStream;
class TStringList;

// One item of a descriptor line: which component to find or create, what component text to load
// into it, which scripts to apply and what code to compile for it.
class TKIVScriptItem : public TCollectionItem
{
    KIV_CLASS(TKIVScriptItem, TCollectionItem)

public:
    // Written with the separator "!": the component is tracked and run after the build.
    bool Bang = false;
    // The component text is a whole component description of its own (text before any
    // descriptor line).
    bool Raw = false;
    QString CodeName;
    QString Name;
    const ClassInfo *Class = nullptr;
    int StartLine = 0;

    // Code lines and component text lines, made with their first line; nil before.
    TStringList *CodeLines() const { return m_codeLines.get(); }
    TStringList *Lines() const { return m_lines.get(); }
    // A code line keeps where it was written (the build state's source name and line).
    void AddCodeLine(const QString &line);
    struct CodeOrigin
    {
        QString Script; // empty: not known
        int Line = 0;
    };
    // The origin of code line index (0-based); an empty one outside the lines.
    CodeOrigin CodeLineOrigin(int index) const;
    void AddLine(const QString &line);
    void DropCodeLines();
    void DropLines();
    TStringList *ScriptNames() const { return m_scriptNames.get(); }

    // The binary (or text) component stream; nil when none. SetStream takes it over.
    TStream *Stream() const { return m_stream.get(); }
    void SetStream(std::unique_ptr<TStream> stream);

protected:
    explicit TKIVScriptItem(TCollection *collection);
    ~TKIVScriptItem() override;

private:
    std::unique_ptr<TStringList> m_codeLines;
    std::vector<CodeOrigin> m_codeOrigins;
    std::unique_ptr<TStringList> m_lines;
    std::unique_ptr<TStringList> m_scriptNames;
    std::unique_ptr<TStream> m_stream;
};

} // namespace kiv
