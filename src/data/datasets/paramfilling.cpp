/*
 * Fills parameters whose names say where the value comes from: a setting or script expression, or
 * a field of a master data set. FillParamValue decides by the start of the name, FindMasterField
 * walks up the chain of master sources, and SetParamFromField copies type and value from the field
 * found. A false answer means that the parameter was left untouched.
 */
#include "data/datasets/paramfilling.h"

#include "data/datamessages.h"
#include "data/services/settingsstore.h"
#include "env/trootenv.h"
#include "foundation/kivdbintf.h"
#include "foundation/kivlib.h"
#include "platform/core/exceptions.h"
#include "platform/core/stream.h"
#include "platform/db/tblobfield.h"
#include "platform/db/tdataset.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/db/tfields.h"
#include "platform/db/tfmtbcdfield.h"
#include "platform/db/tparam.h"

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

constexpr int kMasterNameLimit = 100;

TDataSet *masterOf(TDataSet *dataSet)
{
    TDataSource *source = GetMasterSource(dataSet);
    return source ? source->DataSet() : nullptr;
}

bool isBlank(const Variant &value)
{
    // An interface variant holding nil counts as blank too, so it reaches the parameter as Null.
    return value.isEmpty() || value.isNull() || (value.isInterface() && !value.toInterface());
}

// The value of the script expression "Result := <key>;", through the host's late-bound view.
Variant scriptValue(const QString &key)
{
    TRootEnv *env = RootEnv();
    const std::shared_ptr<IDispatchLike> view = env ? env->HostDispatch() : nullptr;
    if (!view)
        throw Exception(QString::fromUtf16(datamsg::kNoScriptHost).arg(key));
    const Variant text(u"Result := "_s + key + u";"_s);
    return view->invoke(u"RunFormula"_s, std::span<const Variant>(&text, 1));
}

bool designing(TDataSet *dataSet)
{
    TComponent *owner = dataSet ? dataSet->Owner() : nullptr;
    return owner && owner->ComponentState().contains(csDesigning);
}

// A field tag: digits, or a minus sign and digits for the "OLD_" field of the tag.
bool isTagName(const QString &name)
{
    // Only the first character after the sign is tested: "12" and "-12" are tags, a lone "-" is
    // not.
    const qsizetype digit = name.startsWith(u'-') ? 1 : 0;
    return name.size() > digit && name.at(digit).isDigit();
}

bool fillFromMaster(TDataSet *dataSet, TParam *param, const QString &name)
{
    TField *field = FindMasterField(dataSet, name);
    if (field)
        SetParamFromField(param, field);
    return field != nullptr;
}

} // namespace

bool FillParamValue(TDataSet *dataSet, TParam *param)
{
    const QString name = param->Name();
    if (name.startsWith(u'_')) {
        const QString key = name.mid(1);
        // Settings are not read in the designer; there, as for a blank setting, the script
        // expression supplies the value.
        Variant value = designing(dataSet) ? Variant() : GetSettingValue(key);
        if (value.isNull() || value.isEmpty())
            value = scriptValue(key);
        param->SetValue(isBlank(value) ? Null() : value);
        return true;
    }
    if (name.startsWith(u'.') || isTagName(name))
        return fillFromMaster(dataSet, param, name);
    if (name.startsWith(u'+'))
        return fillFromMaster(dataSet, param, name.mid(1, kMasterNameLimit));
    return false;
}

TField *FindMasterField(TDataSet *dataSet, const QString &name)
{
    TDataSet *master = masterOf(dataSet);
    if (!master)
        return nullptr;
    // Each leading dot climbs one more level: "Code" is sought in the master, ".Code" in the
    // master's master. A missing master on the way ends the search with nil.
    if (name.startsWith(u'.'))
        return FindMasterField(master, name.mid(1));
    return master->FindField(isTagName(name) ? TagParamToFieldName(master, name) : name);
}

TField *FindMasterFieldAtLevel(TDataSet *dataSet, const QString &name, int level)
{
    // Level 1 is the direct master, level 2 the master's master; level 0 or below finds nothing.
    TDataSet *current = dataSet;
    for (int i = 0; current && i < level; ++i)
        current = masterOf(current);
    return current && level > 0 ? current->FindField(name) : nullptr;
}

void SetParamFromField(TParam *param, TField *field)
{
    if (field->IsBlob()) {
        param->SetDataType(ftBlob);
        const std::unique_ptr<TStream> stream = field->DataSet()->CreateBlobStream(field, bmRead);
        // A blob without bytes is passed as Null, not as an empty value.
        if (stream && stream->Size() > 0)
            param->LoadFromStream(stream.get(), field->DataType());
        else
            param->SetValue(Null());
        return;
    }
    TFieldType type = field->DataType();
    if (type == ftMemo && field->Size() >= 256)
        type = ftString;
    param->SetDataType(type);
    param->SetValue(ParamValueOf(field));
    param->SetSize(field->DataSize());
    // For these decimal types the field's Size is its number of decimals, which the parameter
    // keeps as its scale.
    if (type == ftBCD || type == ftFMTBcd)
        param->SetNumericScale(field->Size());
}

void SetFieldIndexClamped(TField *field, int index)
{
    if (index < 0)
        return;
    const int count = field->DataSet()->Fields()->Count();
    field->SetIndex(index >= count ? count - 1 : index);
}

} // namespace kiv
