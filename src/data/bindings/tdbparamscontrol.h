#pragma once

#include "data/bindings/tlistcontrol.h"

namespace kiv {

// The parameter operations of a data-set control over the data layer's standard parameters
// (TParam): data type, name, kind and value read and written, a value loaded from a stream as a
// blob. It keeps no state of its own.
class TDBParamsControl : public TListControl
{
    KIV_CLASS(TDBParamsControl, TListControl)

public:
    TFieldType GetParamDataType(TCollectionItem *item) override;
    QString GetParamName(TCollectionItem *item) override;
    int GetParamType(TCollectionItem *item) override;
    Variant GetParamValue(TCollectionItem *item) override;
    void LoadParamFromStream(TCollectionItem *item, TStream *stream) override;
    void SetParamDataType(TCollectionItem *item, TFieldType dataType) override;
    void SetParamType(TCollectionItem *item, TParamType paramType) override;
    void SetParamName(TCollectionItem *item, const QString &name) override;
    void SetParamValue(TCollectionItem *item, const Variant &value) override;
    // The size of the parameter; 0 for anything that is not one.
    int GetParamSize(TCollectionItem *item);
    void SetParamSize(TCollectionItem *item, int size);

protected:
    explicit TDBParamsControl(TComponent *dataSet)
        : TListControl(dataSet)
    { }
};

} // namespace kiv
