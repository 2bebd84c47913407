/*
 * Ties the shared picture page to the instrument table, keyed by BianHao.
 */
#include "equipment/InstrumentPicture.h"

InstrumentPicture::InstrumentPicture(QWidget *parent)
    : PicturePage({QStringLiteral("D_YiQiSheBei"), QStringLiteral("BianHao")}, parent)
{
    setObjectName(QStringLiteral("InstrumentPicture"));
}
