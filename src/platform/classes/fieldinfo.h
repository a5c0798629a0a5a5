#pragma once

#include <QString>

#include <functional>

namespace kiv {

class ClassInfo;
class TObject;

// A published field: an object reference a form binds to the owned component of the same name
// after it is read. Setting checks the value's class against the field's.
class FieldInfo
{
public:
    using Getter = std::function<TObject *(TObject *)>;
    using Setter = std::function<void(TObject *, TObject *)>;

    FieldInfo(const QString &name, const ClassInfo *fieldClass, Getter getter, Setter setter);

    const QString &name() const { return m_name; }
    const ClassInfo *fieldClass() const { return m_fieldClass; }
    // The class that introduces the field.
    const ClassInfo *declaringClass() const { return m_declaringClass; }

    TObject *get(TObject *instance) const;
    // Raises EInvalidCast when the value is not nil and not of the field's class.
    void set(TObject *instance, TObject *value) const;

    void setDeclaringClass(const ClassInfo *declaringClass) { m_declaringClass = declaringClass; }

private:
    QString m_name;
    const ClassInfo *m_fieldClass;
    const ClassInfo *m_declaringClass = nullptr;
    Getter m_getter;
    Setter m_setter;
};

} // namespace kiv
