/*
 * Builds the copy source in SetUp through QuoteFixture's helpers, then patches with plain SQL the
 * columns those helpers always write the same way. The ids a test needs are kept in the fields;
 * the rest stay local. link adds one CalcVariable row tying a variable to a model and centre, and
 * to one cost element or, with -1, to the whole centre.
 */
#include "support/CopySourceFixture.h"

void CopySourceFixture::SetUp()
{
    // The base setup must come first, and the database must exist before any row is inserted.
    TempEnvTest::SetUp();
    makeDatabase();
    const qint32 labour = costElement("Labour", 1);
    const qint32 material = costElement("Material", 2);
    const qint32 energy = costElement("Energy", 3);
    assembly = centre("Assembly");
    paint = centre("Paint");
    const qint32 orphan = centre("Orphan");
    const qint32 hours = variable("Hours", 1);
    const qint32 rateVar = variable("Rate", 0);
    const qint32 labourSum = variable("LabourSum", 2);
    const qint32 assemblyTotal = variable("AssemblyTotal", 2);

    housing = model("Housing", "USD");
    // model() always writes version 1 and an empty description, so both are set afterwards.
    db()->exec("UPDATE QuoteModel SET ModelVersion=2, ModelDescription='Housing model' WHERE ModelID=:m",
               {{"m", housing}});
    // Paint, order 2, is inserted before Assembly, order 1.
    modelCentre(housing, paint, 2);
    modelCentre(housing, assembly, 1);
    modelCell(housing, assembly, labour, "[Hours]*[Rate]", true, 1);
    modelCell(housing, assembly, material, "[Hours]*3", false, 2);
    // The update below sets this formula to NULL; it matches the cost element in every model, and
    // only Housing has an Energy cell.
    modelCell(housing, assembly, energy, QString(), true, 3);
    modelCell(housing, paint, material, "{LabourSum}+{AssemblyTotal}", true, 1);
    modelCell(housing, paint, labour, "[Hours]", false, 2);
    // Orphan gets a cell but no modelCentre row.
    modelCell(housing, orphan, labour, "1", true, 1);
    db()->exec("UPDATE ModelWC SET ModelWCFormula=NULL WHERE ModelWCCostElement=:e", {{"e", energy}});
    link(labourSum, housing, assembly, labour);
    // A cost element of -1 ties AssemblyTotal to the whole Assembly centre.
    link(assemblyTotal, housing, assembly, -1);

    other = model("Other", "EUR");
    modelCentre(other, assembly, 1);
    modelCell(other, assembly, labour, "5", true, 1);
    link(labourSum, other, assembly, labour);

    source = header("Source", "2026-03-04", housing, 7);
    line(source, {assembly, labour, hours, "Hours", 1, 2.75});
    // 0.1 + 0.2 is 0.30000000000000004 as a double, not 0.3.
    line(source, {assembly, labour, rateVar, "Rate", 0, 0.1 + 0.2});
    // No value, so the line stores NULL.
    line(source, {assembly, labour, -1, "LabourSum", 3, std::nullopt, true});
    line(source, {assembly, material, -1, "Material", 3, -1.0 / 3.0});
    line(source, {assembly, -1, -1, "AssemblyTotal", 4, 1e-9});
    line(source, {-1, -1, -1, "Price", 5, 123456.789});
    // line() never sets QuoteLine; only the Rate row gets one.
    db()->exec("UPDATE Quote SET QuoteLine=7 WHERE QuoteVariableName='Rate'", {});
    // Row order and line order differ: the first two rows swap places.
    db()->exec("UPDATE Quote SET QuoteOrder=3-QuoteOrder WHERE QuoteOrder IN (1, 2)", {});
}

void CopySourceFixture::link(qint32 var, qint32 m, qint32 wc, qint32 ce)
{
    db()->exec("INSERT INTO CalcVariable (CalcVarVarID, CalcVarModel, CalcVarWC, CalcVarCE) "
               "VALUES (:v, :m, :w, :c)",
               {{"v", var}, {"m", m}, {"w", wc}, {"c", ce}});
}
