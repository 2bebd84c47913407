#pragma once
#include "common/PicturePage.h"

// The register's picture tab (设备图片): the picture page over D_YiQiSheBei.Picture / Ext by
// BianHao. The register stores it in the instrument row's own transaction, after the row.
class InstrumentPicture : public PicturePage {
    Q_OBJECT
public:
    explicit InstrumentPicture(QWidget *parent = nullptr);
};
