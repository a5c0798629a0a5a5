/*
 * Builds the form, data sets and sources that tests of data-aware controls run against. SetUp
 * registers the classes, fills both data sets and leaves each on its first record; `linked` then
 * ties a new control to a field through `source`, and `showAndFocus` makes it ready for key
 * events. The form is the owner given to the objects created here, so resetting m_form releases
 * them and the raw pointers must not be used afterwards.
 */
#pragma once

#include "platform/core/variant.h"
#include "platform/db/fieldclasses.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tmemdataset.h"
#include "platform/dbcontrols/dbcontrolsstartup.h"
#include "platform/dbcontrols/tdbcontrol.h"
#include "support/probeform.h"

#include <QApplication>

#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>

namespace kiv {

// A form with an in-memory data set of people (a field of each type family) and its source:
//   1: ID 1, NAME "Иванов", BORN 01.02.2000, ACTIVE true,  FLAG "Д", CITY_ID 20
//   2: every field Null
//   3: ID 3, NAME "Сидоров", BORN 15.06.1990, ACTIVE false, FLAG "Н", CITY_ID 99 (no such city)
// and a list of cities (ID 10 "Москва", 20 "Казань") behind a second source.
class DBFormTest : public ::testing::Test
{
protected:
    // A test may call this again for a fresh start: m_form.reset destroys the previous form with
    // what it owns, and the four raw pointers are all reassigned.
    void SetUp() override
    {
        registerProbes();
        RegisterDbClasses();
        RegisterDBControlsClasses();
        probeLog().clear();
        m_form.reset(TForm::CreateNew<TProbeForm>(nullptr));
        m_form->SetName(QStringLiteral("Form"));
        m_form->SetBounds(0, 0, 400, 300);
        people = TMemDataSet::Create(m_form.get());
        people->SetName(QStringLiteral("People"));
        // The definitions must be in place before Open, which makes the fields from them. The
        // number is the size of a string field, 20 for NAME and 1 for FLAG; the other types pass
        // 0.
        for (const auto &[name, type, size] :
            std::initializer_list<std::tuple<const char *, TFieldType, int>> {{"ID", ftInteger, 0},
                {"NAME", ftString, 20}, {"BORN", ftDate, 0}, {"ACTIVE", ftBoolean, 0},
                {"FLAG", ftString, 1}, {"CITY_ID", ftInteger, 0}, {"PHOTO", ftBlob, 0}})
            people->FieldDefs()->Add(QString::fromUtf8(name), type, size);
        people->Open();
        addPerson(
            {{"ID", 1}, {"NAME", QStringLiteral("Иванов")}, {"BORN", QStringLiteral("01.02.2000")},
                {"ACTIVE", true}, {"FLAG", QStringLiteral("Д")}, {"CITY_ID", 20}});
        // No value is set between Append and Post, so every field of this record stays Null.
        addPerson({});
        addPerson(
            {{"ID", 3}, {"NAME", QStringLiteral("Сидоров")}, {"BORN", QStringLiteral("15.06.1990")},
                {"ACTIVE", false}, {"FLAG", QStringLiteral("Н")}, {"CITY_ID", 99}});
        // Appending leaves the data set on its last record, while the tests count their moves from
        // the first.
        people->First();
        source = TDataSource::Create(m_form.get());
        source->SetName(QStringLiteral("PeopleSource"));
        source->SetDataSet(people);

        cities = TMemDataSet::Create(m_form.get());
        cities->SetName(QStringLiteral("Cities"));
        cities->FieldDefs()->Add(QStringLiteral("ID"), ftInteger);
        cities->FieldDefs()->Add(QStringLiteral("NAME"), ftString, 20);
        cities->Open();
        for (const auto &[id, name] : {std::pair {10, "Москва"}, std::pair {20, "Казань"}}) {
            cities->Append();
            cities->FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
            cities->FieldByName(QStringLiteral("NAME"))->SetAsString(QString::fromUtf8(name));
            cities->Post();
        }
        // The lookup test expects RecNo 1 after the list has been read, which holds only if
        // `cities` starts here.
        cities->First();
        citySource = TDataSource::Create(m_form.get());
        citySource->SetName(QStringLiteral("CitySource"));
        citySource->SetDataSet(cities);
    }

    void TearDown() override
    {
        m_form.reset();
        flushDeletes();
    }

    void addPerson(std::initializer_list<std::pair<const char *, Variant>> values)
    {
        people->Append();
        for (const auto &[name, value] : values)
            people->FieldByName(QString::fromUtf8(name))->SetValue(value);
        people->Post();
    }

    TField *field(const char *name) const { return people->FieldByName(QString::fromUtf8(name)); }

    // A control of the form, linked to the field of the people.
    template<class T> T *linked(const QString &name, const char *fieldName)
    {
        T *control = T::Create(m_form.get());
        control->SetName(name);
        control->SetParent(m_form.get());
        control->SetDataSource(source);
        control->SetDataField(QString::fromUtf8(fieldName));
        return control;
    }

    void showAndFocus(TWinControl *control)
    {
        m_form->Show();
        // Qt gives keyboard focus only within the active window, so the form is shown and
        // activated before SetFocus; processEvents then lets the focus change take effect before
        // keys are sent.
        QApplication::setActiveWindow(m_form->Handle());
        control->SetFocus();
        QCoreApplication::processEvents();
    }

    OwnedPtr<TProbeForm> m_form;
    TMemDataSet *people = nullptr;
    TDataSource *source = nullptr;
    TMemDataSet *cities = nullptr;
    TDataSource *citySource = nullptr;
};

} // namespace kiv
