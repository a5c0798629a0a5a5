#pragma once

#include <QString>

namespace kiv {

// One access record: may the action `Kind` be done on the control `ControlCode` of the form
// `FormID`? Its Text matches every asked text that begins with it (an empty Text matches none).
class TKIVAccessObject
{
public:
    int FormID = 0;
    int Kind = 0;
    bool Allowed = true;
    int ID = 0;
    // The ID of the record this one lies below; 0 for none.
    int ParentID = 0;
    int ControlCode = 0;
    QString Text;

    bool Matches(const QString &asked) const { return !Text.isEmpty() && asked.startsWith(Text); }
};

} // namespace kiv
