/*
 * Gives a report scenario two data sources, each with its own procedure list, and ties the
 * module's tag to a parameter of the first list.
 */
#include "shell/modules/kivwizrepdm.h"

#include "data/datasets/kivdshelpers.h"
#include "platform/db/tdataset.h"
#include "platform/db/tdatasource.h"
#include "shell/frames/kivgridfr.h"

namespace kiv {

using namespace Qt::StringLiterals;

void TWizReportDM::describe(ClassBuilder<TWizReportDM> &c)
{
    c.prop(u"ObjTable"_s, &TWizReportDM::ObjTable);
    c.prop(u"RepTable"_s, &TWizReportDM::RepTable);
    c.prop(u"Tag"_s, &TWizReportDM::Tag, &TWizReportDM::SetTag).defaultValue(0);
    c.field(u"ObjDS"_s, &TWizReportDM::ObjDS);
    c.field(u"RepDS"_s, &TWizReportDM::RepDS);
}

void TWizReportDM::Init()
{
    inherited::Init();
    // The sources come first because each list is created for its source.
    ObjDS = TDataSource::Create(this);
    ObjDS->SetName(u"ObjDS"_s);
    RepDS = TDataSource::Create(this);
    RepDS->SetName(u"RepDS"_s);
    m_objTable = CreateProcListFor(ObjDS, u"ObjTable"_s, u"отчет_к"_s,
        u"NULL, :BASEID, :SPBASEID"_s, u"ID"_s, LastRootModuleSource(u"ObjDM"_s));
    if (m_objTable)
        m_objTable->SetTag(-1);
    // BASEID is the only named parameter here; the literal NULLs hold the other positions of the
    // call.
    m_repTable = CreateProcListFor(RepDS, u"RepTable"_s, u"фп_отчеты"_s,
        u"NULL, :BASEID, NULL, NULL, NULL"_s, u"ID"_s, nullptr);
}

void TWizReportDM::SetTag(int tag)
{
    // The tag is stored whether or not the list exists; the parameter is written only once Init
    // has created it.
    TComponent::SetTag(tag);
    if (m_objTable)
        SetParamValue(m_objTable, u"SPBASEID"_s, Variant(tag), ftInteger);
}

} // namespace kiv
