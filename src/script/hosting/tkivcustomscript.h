#pragma once

#include "foundation/tobjlist.h"

#include <QString>

namespace kiv {

class ClassInfo;
class TComponent;
class TKIVCustomApp;
class TKIVScriptDesc;
class TKIVScriptItem;
class TList;
class TStream;
class TStrings;

// A parsed script: its descriptors (owned), each a descriptor line split into items, and the
// building of components from them.
class TKIVCustomScript : public TObjList
{
    KIV_CLASS(TKIVCustomScript, TObjList)

public:
    // Parse states: normal, inside a code section, inside a brace comment.
    enum State { Normal = 0, Code = 1, Comment = 2 };

    TKIVCustomApp *App() const { return m_app; }
    int ParseState() const { return m_state; }
    int DescCount() const { return Count(); }
    TKIVScriptDesc *Desc(int index) const;

    // Takes the script from a memo field, a string field (its text split into lines), a string
    // list, or a blob field (one descriptor "." whose item holds the blob as its component
    // stream). Text is parsed from the normal state.
    void LoadSource(TObject *source);
    // Parses the lines; the current parse line follows the line index.
    virtual void LoadLines(TStrings *lines);
    // The application object for its class or "Application", the script's application by class
    // and name; otherwise nil.
    virtual TComponent *ResolveName(const QString &name, const ClassInfo *cls, TComponent *parent);

    // Builds every descriptor, then runs the tracked components; answers the parent.
    TComponent *Execute(TComponent *parent, TComponent *target = nullptr);

protected:
    explicit TKIVCustomScript(TKIVCustomApp *app);

    // One trimmed line in the current state.
    void ParseLine(const QString &line);

private:
    void parseNormal(const QString &line);
    TKIVScriptDesc *lastDesc() const;
    // The current descriptor's last item; a "." descriptor with a Raw item first when none.
    TKIVScriptItem *currentItem();
    TKIVScriptDesc *addDesc();

    void buildDesc(TKIVScriptDesc *desc, TComponent *parent, TComponent *target, TList *runList);
    // Loads the item into the component; without one, the component its stream describes is
    // made. Answers the component loaded.
    TComponent *loadItem(TKIVScriptItem *item, TComponent *component);
    TComponent *readNew(TKIVScriptItem *item, TStream *stream);
    // Prepares the component with the item's code; a compile error is shown.
    void prepare(TKIVScriptItem *item, TComponent *component, bool bindEvents);
    void runTracked(TList *runList);

    TKIVCustomApp *m_app;
    int m_state = Normal;
};

} // namespace kiv
