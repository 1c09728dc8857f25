#include "core/quotes/QuoteSheet.h"

#include "core/common/Numbers.h"
#include "core/sheet/Sheet.h"

using SheetFmt::HAlign;
using SheetFmt::VAlign;

namespace QuoteSheet {

namespace {

constexpr int W = QuoteDocument::BlockWidth;

bool isResultType(qint32 type) { return type == 3 || type == 4 || type == 5; }

QString currencyText(const QString &currency) { return QLatin1Char(' ') + currency; }

void writeLineValue(Sheet &sheet, int r, int c, double value, const QString &currency)
{
    sheet.setText(r, c + 1, Numbers::fmt4(value));
    sheet.setText(r, c + 2, currencyText(currency));
    sheet.setText(r, c + 3, QString());
    sheet.setText(r, c + 4, QString());
}

void writeLineFailed(Sheet &sheet, int r, int c)
{
    sheet.setText(r, c + 1, QuoteDocument::TextFailedValue);
    sheet.setText(r, c + 3, QuoteDocument::TextNotOk);
    sheet.setText(r, c + 4, QuoteDocument::TextCalcError);
}

// Name right-aligned, value centred, the currency left: the three columns of a P&L row.
void pnlFormat(Sheet &sheet, int row, int c, bool bold)
{
    sheet.setHAlign(row, c, HAlign::Right);
    sheet.setHAlign(row, c + 1, HAlign::Center);
    sheet.setHAlign(row, c + 2, HAlign::Left);
    for (int x = 0; x <= 2; ++x) {
        sheet.setBold(row, c + x, bold);
        sheet.setItalic(row, c + x);
    }
}

QString share(double amount, double divisor)
{
    // A share of nothing has no value; the cell stays empty.
    if (divisor == 0)
        return QString();
    return Numbers::fmt2(amount / divisor * 100) + QStringLiteral(" %");
}

// A labelled figure of the P&L view: the label right-aligned, the figure centred, the three cells
// bold.
void writeFigure(Sheet &sheet, int r, int c, const QString &label, const QString &figure)
{
    sheet.setText(r, c, label);
    sheet.setText(r, c + 1, figure);
    sheet.setHAlign(r, c, HAlign::Right);
    sheet.setHAlign(r, c + 1, HAlign::Center);
    for (int x = 0; x <= 2; ++x)
        sheet.setBold(r, c + x);
}

void writeTotalRevenue(Sheet &sheet, int r, int c, double revenue, const QString &currency)
{
    writeFigure(sheet, r, c, QStringLiteral("Total Revenue: "), Numbers::fmt2(revenue));
    sheet.setText(r, c + 2, currencyText(currency));
}

} // namespace

void writeHeaderRow(Sheet &sheet, int q, bool wholeRow)
{
    static const QString titles[W] = {
        QStringLiteral(" Data title "), QStringLiteral(" Value "), QStringLiteral("Currency"),
        QStringLiteral(" Line Ok "), QStringLiteral(" Error description ")};
    const int c0 = QuoteDocument::blockColumn(q);
    for (int k = 0; k < W; ++k) {
        sheet.setText(0, c0 + k, titles[k]);
        sheet.setHAlign(0, c0 + k, HAlign::Center);
        sheet.setVAlign(0, c0 + k, VAlign::Center);
        sheet.setBold(0, c0 + k);
        sheet.setPointSize(0, c0 + k, 12);
        if (!wholeRow)
            sheet.setBackground(0, c0 + k, Sheet::Silver);
    }
    if (wholeRow)
        sheet.addRowFill(0, 600, Sheet::Silver);
    sheet.setFixedRows(1);
}

void writeTitle(Sheet &sheet, int q, const QString &text)
{
    const int c = QuoteDocument::blockColumn(q);
    sheet.merge({1, c, 4, c + W - 1});
    sheet.setText(1, c, text);
    sheet.setHAlign(1, c, HAlign::Center);
    sheet.setVAlign(1, c, VAlign::Center);
    sheet.setBold(1, c);
    sheet.setPointSize(1, c, 13);
}

void writeLoadedQuote(Sheet &sheet, const QuoteDocument &doc, int q)
{
    const TQuoteBlock &block = doc.Quotes[q];
    const int c = QuoteDocument::blockColumn(q);
    const QString currency = currencyText(block.QuoteCurrency);
    // The bottom line first: the sheet grows to its size once, not line by line.
    if (!block.QuoteLines.isEmpty())
        sheet.setVAlign(QuoteDocument::lineRow(int(block.QuoteLines.size()) - 1), c + W - 1,
                        VAlign::Center);
    for (int i = 0; i < block.QuoteLines.size(); ++i) {
        const TQRecord &line = block.QuoteLines[i];
        const int r = QuoteDocument::lineRow(i);
        sheet.setText(r, c, line.QuoteVariableName);
        if (isResultType(line.QuoteVarType)) {
            for (int k = 0; k <= 2; ++k)
                sheet.setBold(r, c + k);
            sheet.setText(r, c + 2, currency);
        }
        sheet.setHAlign(r, c, HAlign::Right);
        sheet.setHAlign(r, c + 1, HAlign::Center);
        for (int k = 0; k < W; ++k)
            sheet.setVAlign(r, c + k, VAlign::Center);
        if (line.QuoteVarType == -1)
            sheet.setText(r, c + 4, QuoteDocument::TextWrongType);
        switch (doc.lineState(q, i)) {
        case LineState::RateFound:
            sheet.setText(r, c + 1, Numbers::fmt4(line.Value));
            sheet.setText(r, c + 4, QString());
            break;
        case LineState::RateMissing:
            sheet.setText(r, c + 1, QString());
            sheet.setText(r, c + 4, QuoteDocument::TextTableMissing);
            break;
        default:
            break;
        }
        if (line.HasValue) {
            sheet.setText(r, c + 1, Numbers::fmt4(line.Value));
            sheet.setText(r, c + 3, QString());
        }
    }
    writeTitle(sheet, q, block.QuoteName + QStringLiteral("\r\n") + block.QuoteDate);
}

void writeResults(Sheet &sheet, const QuoteDocument &doc)
{
    for (int q = 0; q < int(doc.Quotes.size()); ++q) {
        const TQuoteBlock &block = doc.Quotes[q];
        const int c = QuoteDocument::blockColumn(q);
        for (int i = 0; i < block.QuoteLines.size(); ++i) {
            const int r = QuoteDocument::lineRow(i);
            switch (doc.lineState(q, i)) {
            case LineState::Calculated:
                writeLineValue(sheet, r, c, block.QuoteLines[i].Value, block.QuoteCurrency);
                break;
            case LineState::Failed:
                writeLineFailed(sheet, r, c);
                break;
            default:
                break;
            }
        }
    }
}

void writePnL(Sheet &sheet, const QuoteDocument &doc, const PnLFigures &p, const PnLLayout &layout)
{
    const int quotes = int(p.prices.size());
    const auto amountText = [&](double amount) {
        return layout.timesVolume ? Numbers::fmt2(amount) : Numbers::fmt4(amount);
    };
    // The totals block is in the currency of the scenario's last quote.
    const QString totalsCurrency = quotes > 0 ? doc.Quotes[quotes - 1].QuoteCurrency : QString();
    if (layout.totalsBlock)
        writeTotalRevenue(sheet, layout.totalRevenueRow, QuoteDocument::blockColumn(quotes),
                          p.totalRevenue, totalsCurrency);
    for (int k = 0; k < p.elements.size(); ++k) {
        const PnLFigures::Element &e = p.elements[k];
        const int r = layout.firstRow + 2 * k;
        for (int q = 0; q < quotes; ++q) {
            const int c = QuoteDocument::blockColumn(q);
            sheet.setText(r, c, e.name);
            sheet.setText(r + 1, c, e.name + QStringLiteral(" %"));
            if (!e.amounts[q]) {
                sheet.setText(r, c + 1, QStringLiteral("0"));
                sheet.setText(r + 1, c + 1, QStringLiteral("0 %"));
            } else {
                const double amount = *e.amounts[q];
                sheet.setText(r, c + 1, amountText(layout.timesVolume ? amount * p.volumes[q] : amount));
                // The share of one unit, whatever the volume.
                sheet.setText(r + 1, c + 1, share(amount, p.prices[q]));
            }
            sheet.setText(r, c + 2, currencyText(doc.Quotes[q].QuoteCurrency));
            pnlFormat(sheet, r, c, true);
            pnlFormat(sheet, r + 1, c, !layout.timesVolume);
        }
        if (layout.totalsBlock) {
            const int c = QuoteDocument::blockColumn(quotes);
            sheet.setText(r, c, e.name);
            sheet.setText(r, c + 1, Numbers::fmt2(e.total));
            sheet.setText(r, c + 2, currencyText(totalsCurrency));
            sheet.setText(r + 1, c, e.name + QStringLiteral(" %"));
            sheet.setText(r + 1, c + 1, share(e.total, p.totalRevenue));
            pnlFormat(sheet, r, c, true);
            pnlFormat(sheet, r + 1, c, false);
        }
    }
}

void writeScenarioRows(Sheet &sheet, const QuoteDocument &doc, const PnLFigures &p)
{
    for (int q = 0; q < int(p.prices.size()); ++q) {
        const int c = QuoteDocument::blockColumn(q);
        const QString currency = currencyText(doc.Quotes[q].QuoteCurrency);
        writeFigure(sheet, 6, c, QStringLiteral("Volume: "), Numbers::fmt2(p.volumes[q]));
        if (doc.priceOk(q)) {
            writeFigure(sheet, 7, c, QStringLiteral("Price: "), Numbers::fmt4(p.prices[q]));
            sheet.setText(7, c + 2, currency);
            sheet.setText(7, c + 3, QString());
            sheet.setText(7, c + 4, QString());
            writeFigure(sheet, 8, c, QStringLiteral("Revenue: "), Numbers::fmt2(p.revenues[q]));
            sheet.setText(8, c + 2, currency);
        } else {
            writeFigure(sheet, 7, c, QStringLiteral("Price: "), QuoteDocument::TextFailedValue);
            sheet.setText(7, c + 3, QuoteDocument::TextNotOk);
            sheet.setText(7, c + 4, QuoteDocument::TextCalcError);
        }
        sheet.setHAlign(7, c + 2, HAlign::Left);
    }
}

void setInfoColumnsHidden(Sheet &sheet, bool hidden)
{
    for (int c = 0; c < sheet.columnCount(); c += W) {
        for (int x : {3, 4}) {
            if (hidden)
                sheet.setColumnWidth(c + x, 0);
            else
                sheet.autoSizeColumn(c + x);
        }
    }
}

} // namespace QuoteSheet
