#include "ui/common/HintDelay.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>

namespace {

class HintDelayStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    int delay = -1;

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay && delay >= 0)
            return delay;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

namespace HintDelay {

void set(int milliseconds)
{
    auto *style = dynamic_cast<HintDelayStyle *>(QApplication::style());
    if (!style) {
        // The proxy takes over a fresh instance of the style in use; the application then owns
        // the proxy and drops its old style.
        style = new HintDelayStyle(QStyleFactory::create(QApplication::style()->name()));
        QApplication::setStyle(style);
    }
    style->delay = milliseconds;
}

int current()
{
    return QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay);
}

} // namespace HintDelay
