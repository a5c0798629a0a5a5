#pragma once

#include <QString>

namespace kiv {

class ClassInfo;
class TComponent;

// Form classes whose components come from a text form kept in the Qt resource system
// (":/forms/…"). Creating such a class by class reads its resource, and those of its ancestors
// first, into the new instance; CreateNew reads none.
void RegisterFormResource(const ClassInfo *cls, const QString &resourcePath);
void UnregisterFormResource(const ClassInfo *cls);
// The resource of exactly this class ("" for none).
QString FormResourceOf(const ClassInfo *cls);

// Reads the resources of the instance's class chain below `rootAncestor`, ancestors first;
// answers whether there was any. A missing resource file raises EResNotFound, a bad text the
// streaming error with its line.
bool InitInheritedComponent(TComponent *instance, const ClassInfo *rootAncestor);

// Set around the creation of an instance by CreateNew: the instance takes the mark at the start
// of its Init (so components it reads are created as usual) and reads no resource.
class CreatingNewScope
{
public:
    CreatingNewScope();
    ~CreatingNewScope();
    CreatingNewScope(const CreatingNewScope &) = delete;
    CreatingNewScope &operator=(const CreatingNewScope &) = delete;
    // Whether the instance now being set up was made by CreateNew; clears the mark.
    static bool take();

private:
    bool m_previous;
};

} // namespace kiv
