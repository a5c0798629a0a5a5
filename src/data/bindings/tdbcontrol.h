#pragma once

#include "data/bindings/tdatasetcontrol.h"
#include "foundation/kivdbintf.h"

#include <memory>
#include <vector>

namespace kiv {

class TCollection;
class TCollectionItem;
class TDataParam;

// A data-set control for data sets with parameters. The parameters are items of a collection the
// database binding knows (GetParams); reading and writing an item goes through the operations
// that take it, which the binding fills: here a parameter has no name, no type and a Null value.
// Data items hand a parameter out as IrDataItem.
class TDBControl : public TDataSetControl, public IrDataParams
{
    KIV_CLASS(TDBControl, TDataSetControl)

public:
    static void describe(ClassBuilder<TDBControl> &c);

    // The data set's connection (IConnectionRef); nil when it has none.
    virtual TComponent *GetConnection();
    // Binds the data set to a connection of its alias; nothing here.
    virtual void AttachConnection();

    virtual TFieldType GetParamDataType(TCollectionItem *item);
    virtual QString GetParamName(TCollectionItem *item);
    // -1 here: no parameter type.
    virtual int GetParamType(TCollectionItem *item);
    virtual Variant GetParamValue(TCollectionItem *item);
    virtual void LoadParamFromStream(TCollectionItem *item, TStream *stream);
    virtual void SetParamDataType(TCollectionItem *item, TFieldType dataType);
    virtual void SetParamType(TCollectionItem *item, TParamType paramType);
    virtual void SetParamName(TCollectionItem *item, const QString &name);
    virtual void SetParamValue(TCollectionItem *item, const Variant &value);

    // Nil without a collection or out of range.
    virtual TCollectionItem *ParamItem(int index);
    // The data set's parameter collection; nil here.
    virtual TCollection *GetParams();
    virtual int ParamCount();
    // A new data item over the parameter; nil when there is none.
    virtual std::shared_ptr<TDataParam> DataItem(int index);
    virtual std::shared_ptr<TDataParam> FindDataItem(const QString &name);
    // Raises "Parameter "<name>" not found" for the data set when there is none.
    virtual std::shared_ptr<TDataParam> DataItemByName(const QString &name);
    virtual void ClearParams();
    // The first parameter whose name equals `name` ignoring case; nil when none.
    virtual TCollectionItem *FindParam(const QString &name);
    virtual TCollectionItem *ParamByName(const QString &name);
    // The binding parses the text (creating the parameters when `doCreate`); "" here.
    virtual QString ParseSQL(const QString &sql, bool doCreate);
    virtual std::shared_ptr<TDataParam> DataItemOf(TCollectionItem *item);

    // True after creation and after a value is set through a data item; the users clear it once
    // they applied the parameters.
    bool ParamsModified() const { return m_paramsModified; }
    void SetParamsModified(bool modified) { m_paramsModified = modified; }

    // IrDataParams. The items handed out stay valid while the control and the parameter live.
    int GetCount() override { return ParamCount(); }
    IrDataItem *GetItem(int index) override;
    IrDataItem *FindItem(const QString &name) override;
    IrDataItem *ItemByName(const QString &name) override;
    void Clear() override { ClearParams(); }
    void ParseSQL(const QString &text) override { ParseSQL(text, true); }
    TObject *GetOwnerObject() override { return this; }

protected:
    explicit TDBControl(TComponent *dataSet)
        : TDataSetControl(dataSet)
    { }

    void runDestruction() override;

private:
    IrDataItem *keep(std::shared_ptr<TDataParam> item);

    bool m_paramsModified = true;
    // The data items handed out through IrDataParams, one per parameter.
    std::vector<std::shared_ptr<TDataParam>> m_handedOut;
};

} // namespace kiv
