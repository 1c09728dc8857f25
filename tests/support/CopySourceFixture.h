#pragma once
// A quote worth copying. Model "Housing" (version 2, USD, "Housing model") with centres Assembly
// (Labour, Material, Energy: formulas, one NULL, mixed adder flags) and Paint (Material,
// Labour), stored out of their order; cells of a centre "Orphan" that is not in its structure;
// a cell sum (LabourSum) and a centre sum (AssemblyTotal). Model "Other" beside it shares the
// cell sum. Quote "Source" on Housing (package 7) with fractional, empty and rate values, a
// stored line number, and lines whose row order differs from their QuoteOrder.

#include "support/QuoteFixture.h"

class CopySourceFixture : public QuoteFixture
{
protected:
    void SetUp() override;

    void link(qint32 var, qint32 m, qint32 wc, qint32 ce);

    qint32 assembly = 0, paint = 0, housing = 0, other = 0, source = 0;
};
