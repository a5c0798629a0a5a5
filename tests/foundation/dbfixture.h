#pragma once

#include "platform/classes/tcomponent.h"
#include "platform/core/variant.h"
#include "platform/db/tdatalink.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tmemdataset.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

// In-memory data sets for the foundation's data helpers: an owner that frees everything a test
// makes, data sets from field definitions and rows, and a data link that counts what it hears.
namespace kiv::dbfixture {

struct FieldSpec
{
    const char *name;
    TFieldType type;
    int size = 0;
};

class CountingLink : public TDataLink
{
public:
    int changes = 0;
    int scrolls = 0;

protected:
    void DataSetChanged() override { ++changes; }
    void DataSetScrolled(int) override { ++scrolls; }
};

class DataSetTest : public ::testing::Test
{
protected:
    TComponent *owner() { return m_owner.get(); }

    // Open, with the rows appended (values in field order) and the first row current.
    TMemDataSet *makeDataSet(std::initializer_list<FieldSpec> fields,
        std::initializer_list<std::vector<Variant>> rows = {})
    {
        TMemDataSet *dataSet = TMemDataSet::Create(owner());
        for (const FieldSpec &field : fields)
            dataSet->FieldDefs()->Add(QString::fromUtf8(field.name), field.type, field.size);
        dataSet->Open();
        for (const std::vector<Variant> &row : rows) {
            dataSet->Append();
            for (std::size_t i = 0; i < row.size(); ++i)
                dataSet->Fields(int(i))->SetValue(row[i]);
            dataSet->Post();
        }
        dataSet->First();
        return dataSet;
    }

    TDataSource *makeSource(TDataSet *dataSet)
    {
        TDataSource *source = TDataSource::Create(owner());
        source->SetDataSet(dataSet);
        return source;
    }

private:
    OwnedPtr<TComponent> m_owner {TComponent::Create(nullptr)};
};

} // namespace kiv::dbfixture
