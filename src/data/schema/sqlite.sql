-- Tessaly database schema (SQLite 3.40). Loaded statement by statement: every statement ends with
-- a semicolon at the end of a line. Column order is the order the windows and imports rely on.
-- Date-times are stored as text yyyy-MM-dd HH:mm:ss, and the application enforces the VARCHAR(n) widths.

-- accounts that may log in, UserID numbered by the application
CREATE TABLE Sys_Users (
    UserID INTEGER PRIMARY KEY,
    UserZhangHao VARCHAR(20),
    UserName VARCHAR(20),
    UserPass VARCHAR(255),
    UserSetID INTEGER,
    UserState SMALLINT,
    ChangPass INTEGER,
    Sex VARCHAR(10),
    Dept VARCHAR(50),
    Duty VARCHAR(50),
    E_mail VARCHAR(200),
    GLBMPrivilege TEXT,
    ShenFenNumber VARCHAR(50),
    Burn DATETIME,
    Tel VARCHAR(50),
    Home VARCHAR(200),
    Remark VARCHAR(200)
);
CREATE UNIQUE INDEX ux_Sys_Users_UserZhangHao ON Sys_Users (UserZhangHao);

-- one row per privilege granted to a user
CREATE TABLE Staff_Privilege (
    PARTY_ROLE_ID INTEGER,
    PRIVILEGE_ID INTEGER,
    PRIMARY KEY (PARTY_ROLE_ID, PRIVILEGE_ID)
);

-- the privilege tree shown by the user editor, rows from seed.sql
CREATE TABLE Privilege (
    Privilege_Id INTEGER PRIMARY KEY,
    Parent_Privilegeid INTEGER,
    Privilege_Name VARCHAR(100),
    IsVisible SMALLINT,
    PRIVILEGE_ORDER INTEGER
);
CREATE INDEX ix_Privilege_Parent_Privilegeid ON Privilege (Parent_Privilegeid);

-- operation log: one row per logged operation (filled from outside the program)
CREATE TABLE Sys_OperateLog (
    OperateLogKeyID VARCHAR(50) NOT NULL PRIMARY KEY,
    UserNum VARCHAR(20),
    UserName VARCHAR(20),
    OperateIP VARCHAR(20),
    OperateType VARCHAR(50),
    OperateTable VARCHAR(100),
    OperateTableKeyID VARCHAR(100),
    OperateResult VARCHAR(100),
    OperateTime DATETIME,
    OrganizationKeyID VARCHAR(50),
    SubSystemCode VARCHAR(50),
    OperateLogSequence INTEGER
);
CREATE INDEX ix_Sys_OperateLog_OperateTime ON Sys_OperateLog (OperateTime);

-- operation log: one row per changed field of an operation
CREATE TABLE Sys_OperateLogDetail (
    OperateLogDetailKeyID VARCHAR(50) NOT NULL PRIMARY KEY,
    OperateLogKeyID VARCHAR(50),
    OperateLogDetailSequence INTEGER,
    OperateField VARCHAR(100),
    OperateFieldExplain VARCHAR(200),
    FieldOldValue VARCHAR(1000),
    FieldNewValue VARCHAR(1000),
    AddTime DATETIME
);
CREATE INDEX ix_Sys_OperateLogDetail_OperateLogKeyID ON Sys_OperateLogDetail (OperateLogKeyID);
CREATE INDEX ix_Sys_OperateLogDetail_OperateLogDetailSequence ON Sys_OperateLogDetail (OperateLogDetailSequence);

-- user-interface settings, the first row holds them
CREATE TABLE S_UIConfigure (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    CompanyName VARCHAR(200),
    SoftName VARCHAR(50),
    BackgroundPicture BLOB,
    FileName VARCHAR(500)
);

-- days ahead of the instrument reminders, the first row holds them
CREATE TABLE S_WakenConfig (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    WakeDays SMALLINT
);

-- days ahead of the standards reminders, the first row holds them
CREATE TABLE S_BiaoZhunWakenConfig (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    WakeDays SMALLINT
);

-- days ahead of the certificates reminders, the first row holds them
CREATE TABLE S_ZhengShuWakenConfig (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    WakeDays SMALLINT
);

-- names of code values (Type 2: state code of a registration line)
CREATE TABLE S_Vaule (
    Type SMALLINT,
    Vaule INTEGER,
    ShiFou VARCHAR(50),
    PRIMARY KEY (Type, Vaule)
);

-- older instrument categories
CREATE TABLE J_YiQiLeiBie (
    BianHao INTEGER PRIMARY KEY AUTOINCREMENT,
    YiQiLeiBie VARCHAR(50),
    JianMa VARCHAR(50)
);

-- metrology categories
CREATE TABLE J_JiLiangLeiBie (
    BianHao INTEGER PRIMARY KEY AUTOINCREMENT,
    JiLiangLeiBie VARCHAR(50),
    JianMa VARCHAR(50)
);

-- captions of the metrology yes/no flag
CREATE TABLE J_JiLiangLeiXing (
    BianHao INTEGER PRIMARY KEY AUTOINCREMENT,
    JiLiang INTEGER,
    JiLiangLeiXing VARCHAR(50)
);

-- calibration bodies
CREATE TABLE J_JianDingDanWei (
    BianHao INTEGER PRIMARY KEY AUTOINCREMENT,
    MingCheng VARCHAR(50),
    Address VARCHAR(200),
    ZipCode VARCHAR(50),
    Tel VARCHAR(50),
    LianXiRen VARCHAR(50),
    LianXiRenTel VARCHAR(50),
    BeiZhu VARCHAR(200),
    JianMa VARCHAR(50),
    Operator VARCHAR(50),
    AddTime DATETIME
);

-- departments
CREATE TABLE J_ShiYongBuMen (
    BuMenBianHao INTEGER PRIMARY KEY AUTOINCREMENT,
    BuMenMingCheng VARCHAR(50),
    JianMa VARCHAR(50)
);

-- instrument states
CREATE TABLE J_SheBeiZhuangTai (
    BianHao INTEGER PRIMARY KEY AUTOINCREMENT,
    SheBeiZhuangTai VARCHAR(50),
    JianMa VARCHAR(50)
);

-- tool states
CREATE TABLE J_WuZhiZhuangTai (
    BianHao INTEGER PRIMARY KEY AUTOINCREMENT,
    WuZhiZhuangTai VARCHAR(50),
    JianMa VARCHAR(50)
);

-- tool names
CREATE TABLE J_WuZhiMingCheng (
    BianHao INTEGER PRIMARY KEY AUTOINCREMENT,
    WuZhiMingCheng VARCHAR(50),
    JianMa VARCHAR(50),
    WuZhiZhuangTai VARCHAR(10)
);

-- storage places
CREATE TABLE J_FangZhiDiDian (
    BianHao INTEGER PRIMARY KEY AUTOINCREMENT,
    FangZhiDiDian VARCHAR(50),
    JianMa VARCHAR(50),
    Operator VARCHAR(50),
    AddTime DATETIME
);

-- persons (borrowers, returners), the name stored in FangZhiDiDian
CREATE TABLE J_JieYongRen (
    BianHao INTEGER PRIMARY KEY AUTOINCREMENT,
    FangZhiDiDian VARCHAR(50),
    JianMa VARCHAR(50)
);

-- places of use
CREATE TABLE J_SuoYongWeiZhi (
    BianHao INTEGER PRIMARY KEY AUTOINCREMENT,
    SuoYongWeiZhi VARCHAR(200),
    JianMa VARCHAR(50),
    Operator VARCHAR(50),
    AddTime DATETIME
);

-- brands
CREATE TABLE J_SheBeiPinPai (
    BianHao INTEGER PRIMARY KEY AUTOINCREMENT,
    SheBeiPinPai VARCHAR(100),
    JianMa VARCHAR(50),
    Operator VARCHAR(50),
    AddTime DATETIME
);

-- grades
CREATE TABLE J_SheBeiDengJi (
    BianHao INTEGER PRIMARY KEY AUTOINCREMENT,
    SheBeiDengJi VARCHAR(100),
    JianMa VARCHAR(50),
    Operator VARCHAR(50),
    AddTime DATETIME
);

-- accuracies
CREATE TABLE J_SheBeiJingDu (
    BianHao INTEGER PRIMARY KEY AUTOINCREMENT,
    SheBeiJingDu VARCHAR(100),
    JianMa VARCHAR(50),
    Operator VARCHAR(50),
    AddTime DATETIME
);

-- managing departments
CREATE TABLE J_PeiShuDanWei (
    BianHao INTEGER PRIMARY KEY AUTOINCREMENT,
    PeiShuDanWei VARCHAR(100),
    JianMa VARCHAR(50),
    Operator VARCHAR(50),
    AddTime DATETIME
);

-- maintenance kinds
CREATE TABLE J_BaoYangFangShi (
    BianHao INTEGER PRIMARY KEY AUTOINCREMENT,
    BaoYangFangShi VARCHAR(100),
    JianMa VARCHAR(50),
    Operator VARCHAR(50),
    AddTime DATETIME
);

-- calibration requirements
CREATE TABLE J_JianDingYaoQiu (
    BianHao INTEGER PRIMARY KEY AUTOINCREMENT,
    JianDingYaoQiu VARCHAR(100),
    JianMa VARCHAR(50),
    Operator VARCHAR(50),
    AddTime DATETIME
);

-- manufacturers
CREATE TABLE J_ChangJia (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    sname VARCHAR(200),
    bianhao VARCHAR(50),
    Address VARCHAR(200),
    ZipCode VARCHAR(50),
    Tel VARCHAR(50),
    LianXiRen VARCHAR(50),
    LianXiRenTel VARCHAR(50),
    BeiZhu VARCHAR(200),
    Operator VARCHAR(50),
    AddTime DATETIME
);

-- dealers
CREATE TABLE J_JingXiaoShang (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    sname VARCHAR(200),
    bianhao VARCHAR(50),
    Address VARCHAR(200),
    ZipCode VARCHAR(50),
    Tel VARCHAR(50),
    LianXiRen VARCHAR(50),
    LianXiRenTel VARCHAR(50),
    BeiZhu VARCHAR(200),
    Operator VARCHAR(50),
    AddTime DATETIME
);

-- category tree of the instrument-name catalogue, ID numbered by the tree
CREATE TABLE J_SheBeiLieBie (
    ID INTEGER PRIMARY KEY,
    ParentID INTEGER,
    Name VARCHAR(100),
    YeZi SMALLINT,
    Del SMALLINT,
    Stop SMALLINT,
    Position INTEGER,
    Operator VARCHAR(50),
    AddTime DATETIME
);
CREATE INDEX ix_J_SheBeiLieBie_ParentID ON J_SheBeiLieBie (ParentID);

-- instrument names of the catalogue
CREATE TABLE J_SheBeiMingCheng (
    BianHao INTEGER PRIMARY KEY AUTOINCREMENT,
    SheBeiMingCheng VARCHAR(50),
    JianMa VARCHAR(50),
    CatalogID INTEGER,
    Operator VARCHAR(50),
    AddTime DATETIME
);
CREATE INDEX ix_J_SheBeiMingCheng_CatalogID ON J_SheBeiMingCheng (CatalogID);
CREATE INDEX ix_J_SheBeiMingCheng_SheBeiMingCheng ON J_SheBeiMingCheng (SheBeiMingCheng);

-- category tree of the instrument register, ID numbered by the tree
CREATE TABLE J_YiQiType (
    ID INTEGER PRIMARY KEY,
    ParentID INTEGER,
    Name VARCHAR(100),
    Del SMALLINT,
    Stop SMALLINT,
    YeZi SMALLINT,
    Position INTEGER,
    Operator VARCHAR(50),
    AddTime DATETIME
);
CREATE INDEX ix_J_YiQiType_ParentID ON J_YiQiType (ParentID);

-- instrument register, BianHao numbered by the application
CREATE TABLE D_YiQiSheBei (
    SheBeiBianHao VARCHAR(50),
    SheBeiMingCheng VARCHAR(255),
    XingHaoGuiGe VARCHAR(50),
    LiangCheng VARCHAR(50),
    JingDu VARCHAR(50),
    JiLiang INTEGER,
    ShengChanRiQi DATETIME,
    ShengChanChangJia VARCHAR(50),
    ChuChangBianHao VARCHAR(255),
    GouRuRiQi DATETIME,
    DanJia REAL,
    ShuLiang SMALLINT,
    QiYouRiQi DATETIME,
    ShiYouBuMen VARCHAR(100),
    FangZhiDiDian VARCHAR(50),
    YongTu VARCHAR(50),
    YiQiLeiBie VARCHAR(50),
    JiLiangLeiBie VARCHAR(50),
    JianDingZhouQi INTEGER,
    JianDingRiQi DATETIME,
    ZeRenRen VARCHAR(50),
    JianDingDanWei VARCHAR(255),
    SheBeiZhuangTai VARCHAR(50),
    JiBie VARCHAR(50),
    LuRuYuan VARCHAR(50),
    LuRuRiQi DATETIME,
    GongLv VARCHAR(50),
    ZhuangTai VARCHAR(10),
    XiaCiJianDingRiQi DATETIME,
    ZaiYong VARCHAR(50),
    JianDingFeiYong NUMERIC,
    JianDingJieGuo VARCHAR(10),
    BaoGuanRen VARCHAR(50),
    JieYongRen VARCHAR(50),
    JieYongRiQi DATETIME,
    FangZhiDiDian_ID INTEGER,
    IsNoInfoCar INTEGER,
    BianHao INTEGER PRIMARY KEY,
    SuoYongWeiZhi VARCHAR(200),
    ZhiXingRiQi DATETIME,
    ZuZiRiQi VARCHAR(50),
    GuanLiFenLei VARCHAR(50),
    SheBeiWuCha VARCHAR(50),
    YunZuoJiLuOne VARCHAR(50),
    YunZuoJiLuTwo VARCHAR(50),
    YunZuoJiLuThree VARCHAR(50),
    JianDingJieLun VARCHAR(50),
    CunFanWeiZi VARCHAR(200),
    JianKangZhuangKuang VARCHAR(50),
    InputPeople VARCHAR(50),
    InputDate DATETIME,
    ModifyPeople VARCHAR(50),
    ModifyDate DATETIME,
    CatalogID INTEGER,
    JingXiaoShang VARCHAR(255),
    JingXiaoShangTel VARCHAR(100),
    ChuChangRiQiStr VARCHAR(50),
    GouMaiRiQiStr VARCHAR(50),
    QiYouRiQiStr VARCHAR(50),
    JiaoZhunLeiBie VARCHAR(50),
    SourcePlan VARCHAR(50),
    CheckPlan VARCHAR(50),
    CheckPlanDate VARCHAR(50),
    CheckExecDate VARCHAR(50),
    CheckMeans VARCHAR(50),
    GuZiBianHao VARCHAR(50),
    SheBeiPinPai VARCHAR(100),
    SheBeiDengJi VARCHAR(100),
    PeiShuDanWei VARCHAR(100),
    YiQiType VARCHAR(100),
    ZhengShuBianHao VARCHAR(50),
    InfoCarCode VARCHAR(50),
    IsNoCheck INTEGER,
    ZheJiuNianXian INTEGER,
    CanZhiLv REAL,
    BaoYangZhouQi INTEGER,
    BaoYangFangShi VARCHAR(100),
    HeChaZhouQi INTEGER,
    JianDingYaoQiu VARCHAR(100),
    JieYongLinkmanTel VARCHAR(100),
    Picture BLOB,
    Ext VARCHAR(50),
    BeiZhu TEXT
);
-- the list's sort columns; SQLite sorts NULLs first ascending and ends every index with the key
CREATE INDEX ix_D_YiQiSheBei_SheBeiBianHao ON D_YiQiSheBei (SheBeiBianHao);
CREATE INDEX ix_D_YiQiSheBei_CatalogID_SheBeiBianHao ON D_YiQiSheBei (CatalogID, SheBeiBianHao);
CREATE INDEX ix_D_YiQiSheBei_SheBeiMingCheng ON D_YiQiSheBei (SheBeiMingCheng);
CREATE INDEX ix_D_YiQiSheBei_GouRuRiQi ON D_YiQiSheBei (GouRuRiQi);
CREATE INDEX ix_D_YiQiSheBei_IsNoCheck ON D_YiQiSheBei (IsNoCheck);
-- One instrument per unified code, compared without surrounding blanks and without the case of
-- ASCII letters (the same expression as CodeMatch::normalisedSql); empty codes may repeat.
CREATE UNIQUE INDEX ux_D_YiQiSheBei_Code ON D_YiQiSheBei ((lower(trim(SheBeiBianHao, ' ' || char(9, 10, 11, 12, 13, 12288))))) WHERE lower(trim(SheBeiBianHao, ' ' || char(9, 10, 11, 12, 13, 12288))) <> '';

-- calibration records of an instrument
CREATE TABLE C_JianDingRiQi (
    BianHao INTEGER PRIMARY KEY AUTOINCREMENT,
    SBBH INTEGER,
    JianDingRiQi DATETIME,
    JianDingDanWei VARCHAR(100),
    JianDingJieGuo VARCHAR(255),
    JianDingJieLun VARCHAR(100),
    ZhengShuBianHao VARCHAR(50),
    JianDingRen VARCHAR(50),
    JianDingFeiYong NUMERIC,
    IsNoBiaoShiFaFang INTEGER,
    IsNoJieGuoQueRen INTEGER,
    IsNoGuiDang INTEGER,
    BeiZhu VARCHAR(255)
);
CREATE INDEX ix_C_JianDingRiQi_SBBH_BianHao_JianDingRiQi ON C_JianDingRiQi (SBBH, BianHao, JianDingRiQi);
CREATE INDEX ix_C_JianDingRiQi_SBBH_JianDingRiQi ON C_JianDingRiQi (SBBH, JianDingRiQi);
CREATE INDEX ix_C_JianDingRiQi_JianDingRiQi ON C_JianDingRiQi (JianDingRiQi);

-- calibration records of a main accessory
CREATE TABLE C_F_JianDingRiQi (
    BianHao INTEGER PRIMARY KEY AUTOINCREMENT,
    FJBH INTEGER,
    JianDingRiQi DATETIME,
    JianDingDanWei VARCHAR(100),
    JianDingJieGuo VARCHAR(255),
    JianDingJieLun VARCHAR(100),
    ZhengShuBianHao VARCHAR(50),
    JianDingRen VARCHAR(50),
    JianDingFeiYong NUMERIC,
    IsNoBiaoShiFaFang INTEGER,
    IsNoJieGuoQueRen INTEGER,
    IsNoGuiDang INTEGER,
    BeiZhu VARCHAR(255)
);
CREATE INDEX ix_C_F_JianDingRiQi_FJBH_BianHao_JianDingRiQi ON C_F_JianDingRiQi (FJBH, BianHao, JianDingRiQi);

-- use (JiLvType 1) and return (JiLvType 2) records of an instrument
CREATE TABLE C_JieYongJiLv (
    BianHao INTEGER PRIMARY KEY AUTOINCREMENT,
    SBBH INTEGER,
    JiLvType SMALLINT,
    JieYongRen VARCHAR(50),
    JieYongRiQi DATETIME,
    GuiHuanRiQi DATETIME,
    GuiHuanRen VARCHAR(50),
    ZhuangTai VARCHAR(50),
    ShuLiang SMALLINT,
    BeiZhu VARCHAR(255),
    JieYongBuMen VARCHAR(200),
    JieYongBanZu VARCHAR(100),
    JieYongRenGongHao VARCHAR(50),
    JieYongLinkmanTel VARCHAR(100),
    JieYongJingShouRen VARCHAR(50),
    JieYongTianShu INTEGER,
    GuiHuanYanShouRen VARCHAR(50),
    GuiHuanZhuangKuang VARCHAR(200)
);
CREATE INDEX ix_C_JieYongJiLv_SBBH_JiLvType_BianHao ON C_JieYongJiLv (SBBH, JiLvType, BianHao);

-- repair records of an instrument
CREATE TABLE C_WeiXiuJiLv (
    BianHao INTEGER PRIMARY KEY AUTOINCREMENT,
    SBBH INTEGER,
    WeiXiuRiQi DATETIME,
    SunHuaiYuanYin VARCHAR(200),
    ShiYongBuMen VARCHAR(100),
    ShiYongRen VARCHAR(50),
    WeiXiuNeiRong VARCHAR(200),
    WeiXiuDanWei VARCHAR(200),
    WeiXiuFeiYong NUMERIC,
    WeiXiuJieGuo VARCHAR(50),
    WeiXiuCiShu INTEGER,
    BaoXiuRiQi DATETIME,
    IsNoBiaoShiFaFang INTEGER,
    IsNoGuiDang INTEGER,
    BeiZhu VARCHAR(255)
);
CREATE INDEX ix_C_WeiXiuJiLv_SBBH_WeiXiuRiQi ON C_WeiXiuJiLv (SBBH, WeiXiuRiQi);
CREATE INDEX ix_C_WeiXiuJiLv_WeiXiuRiQi ON C_WeiXiuJiLv (WeiXiuRiQi);

-- maintenance records of an instrument
CREATE TABLE C_BaoYangJiLu (
    BianHao INTEGER PRIMARY KEY AUTOINCREMENT,
    SBBH INTEGER,
    XuHao INTEGER,
    BaoYangRiQi DATETIME,
    BaoYangNeiRong VARCHAR(200),
    BaoYangRen VARCHAR(50),
    YanShouRen VARCHAR(50),
    BeiZhu VARCHAR(300),
    sName VARCHAR(200),
    ShuLiang INTEGER,
    IsNoGuiDang INTEGER
);
CREATE INDEX ix_C_BaoYangJiLu_SBBH_BianHao_BaoYangRiQi ON C_BaoYangJiLu (SBBH, BianHao, BaoYangRiQi);
CREATE INDEX ix_C_BaoYangJiLu_SBBH_XuHao ON C_BaoYangJiLu (SBBH, XuHao);
CREATE INDEX ix_C_BaoYangJiLu_BaoYangRiQi ON C_BaoYangJiLu (BaoYangRiQi);

-- interim checks of an instrument
CREATE TABLE C_HeChaJiLu (
    BianHao INTEGER PRIMARY KEY AUTOINCREMENT,
    SBBH INTEGER,
    HeChaRiQi DATETIME,
    HeChaDanWei VARCHAR(200),
    HeChaJieGuo VARCHAR(10),
    HeChaRen VARCHAR(50),
    ZhengShuBianHao VARCHAR(50),
    IsNoJieGuoQueRen INTEGER,
    IsNoBiaoShiFaFang INTEGER,
    IsNoGuiDang INTEGER,
    BeiZhu VARCHAR(255)
);
CREATE INDEX ix_C_HeChaJiLu_SBBH_HeChaRiQi_BianHao ON C_HeChaJiLu (SBBH, HeChaRiQi, BianHao);
CREATE INDEX ix_C_HeChaJiLu_SBBH_BianHao ON C_HeChaJiLu (SBBH, BianHao);

-- documents delivered with an instrument
CREATE TABLE C_SuiJiZiLiao (
    BianHao INTEGER PRIMARY KEY AUTOINCREMENT,
    SBBH INTEGER,
    XuHao INTEGER,
    sName VARCHAR(200),
    ShuLiang INTEGER,
    IsNoGuiDang INTEGER,
    BeiZhu VARCHAR(255)
);
CREATE INDEX ix_C_SuiJiZiLiao_SBBH_XuHao ON C_SuiJiZiLiao (SBBH, XuHao);

-- main accessories of an instrument
CREATE TABLE C_FuJian (
    BianHao INTEGER PRIMARY KEY AUTOINCREMENT,
    SBBH INTEGER,
    XuHao INTEGER,
    sName VARCHAR(200),
    XingHao VARCHAR(100),
    ShuLiang INTEGER,
    ChuChangBianHao VARCHAR(50),
    ChangJia VARCHAR(100),
    JianDingZhouQi INTEGER,
    IsNoGuiDang INTEGER,
    BeiZhu VARCHAR(255)
);
CREATE INDEX ix_C_FuJian_SBBH_XuHao ON C_FuJian (SBBH, XuHao);

-- stop-use records of an instrument
CREATE TABLE C_TingYongJiLv (
    BianHao INTEGER PRIMARY KEY AUTOINCREMENT,
    SBBH INTEGER,
    ShenQingRiQi DATETIME,
    ShenQingRen VARCHAR(50),
    IsNoPiFu INTEGER,
    TingYongRiQi DATETIME,
    HuiFuShiYongRiQi DATETIME,
    IsNoGuiDang INTEGER,
    BeiZhu VARCHAR(255)
);
CREATE INDEX ix_C_TingYongJiLv_SBBH ON C_TingYongJiLv (SBBH);

-- scrapping records of an instrument
CREATE TABLE C_BaoFeiJiLv (
    BianHao INTEGER PRIMARY KEY AUTOINCREMENT,
    SBBH INTEGER,
    ShenQingRiQi DATETIME,
    ShenQingRen VARCHAR(50),
    IsNoPiFu INTEGER,
    BaoFeiRiQi DATETIME,
    IsNoGuiDang INTEGER,
    BeiZhu VARCHAR(255)
);
CREATE INDEX ix_C_BaoFeiJiLv_SBBH ON C_BaoFeiJiLv (SBBH);

-- files of calibration records (FileType 1) and instruments (FileType 2), FileID numbered by the application
CREATE TABLE JianDingRiQi_File (
    FileID INTEGER PRIMARY KEY,
    CatalogID INTEGER,
    FileType SMALLINT,
    FileName VARCHAR(255),
    FileExt VARCHAR(50),
    FileContent BLOB,
    Operator VARCHAR(50),
    AddTime DATETIME
);
CREATE INDEX ix_JianDingRiQi_File_CatalogID_FileType ON JianDingRiQi_File (CatalogID, FileType);

-- out-of-store and into-store, borrow and return registrations
CREATE TABLE D_ChuRuKuDengJi (
    ChuRuKuDengJiID INTEGER PRIMARY KEY AUTOINCREMENT,
    DengJiNum VARCHAR(100),
    DengJiRiQi DATETIME,
    ProjectNum VARCHAR(100),
    ProjectName VARCHAR(255),
    JieYongBuMen VARCHAR(200),
    JieYongRen VARCHAR(50),
    JieYongLinkmanTel VARCHAR(100),
    ZeRenRen VARCHAR(50),
    JingShouRen VARCHAR(50),
    BuMenFuZeRen VARCHAR(50),
    BeiZhu TEXT,
    InputPeople VARCHAR(50),
    ModifyPeople VARCHAR(50),
    InputDate DATETIME,
    ModifyDate DATETIME
);
CREATE INDEX ix_D_ChuRuKuDengJi_DengJiRiQi ON D_ChuRuKuDengJi (DengJiRiQi);
CREATE INDEX ix_D_ChuRuKuDengJi_DengJiNum ON D_ChuRuKuDengJi (DengJiNum);

-- lines of a registration: SheBeiBianHao holds D_YiQiSheBei.BianHao, YiQiZhuangTai 0 out and 1 returned
CREATE TABLE C_ChuRuKuJiLu (
    ChuRuKuJiLuID INTEGER PRIMARY KEY AUTOINCREMENT,
    ChuRuKuDengJiID INTEGER,
    SheBeiBianHao INTEGER,
    LingYongRiQi DATETIME,
    LingYongWeiZhi VARCHAR(200),
    GuiHuanRiQi DATETIME,
    GuiHuanWeiZhi VARCHAR(200),
    GuiHuanRen VARCHAR(50),
    YiQiZhuangTai SMALLINT,
    InputPeople VARCHAR(50),
    InputDate DATETIME,
    JieYongBuMen VARCHAR(200),
    JieYongRen VARCHAR(50),
    JieYongRiQi DATETIME,
    GuiHuanYanShouRen VARCHAR(50),
    GuiHuanZhuangKuang VARCHAR(200),
    BeiZhu TEXT
);
CREATE INDEX ix_C_ChuRuKuJiLu_ChuRuKuDengJiID ON C_ChuRuKuJiLu (ChuRuKuDengJiID);
CREATE INDEX ix_C_ChuRuKuJiLu_SheBeiBianHao_ChuRuKuJiLuID ON C_ChuRuKuJiLu (SheBeiBianHao, ChuRuKuJiLuID);
CREATE INDEX ix_C_ChuRuKuJiLu_SheBeiBianHao_YiQiZhuangTai ON C_ChuRuKuJiLu (SheBeiBianHao, YiQiZhuangTai);
CREATE INDEX ix_C_ChuRuKuJiLu_LingYongRiQi ON C_ChuRuKuJiLu (LingYongRiQi);
-- one open line (state 0) per instrument
CREATE UNIQUE INDEX ux_C_ChuRuKuJiLu_Open ON C_ChuRuKuJiLu (SheBeiBianHao) WHERE YiQiZhuangTai = 0;

-- repair requests, BianHao and Sequence numbered by the application
CREATE TABLE T_BaoXiuJiLu (
    BianHao INTEGER PRIMARY KEY,
    Sequence INTEGER,
    BaoXiuRiQi DATETIME,
    SheBeiID INTEGER,
    SheBeiBianHao VARCHAR(50),
    SheBeiMingCheng VARCHAR(255),
    XingHaoGuiGe VARCHAR(50),
    BaoXiuBuMen VARCHAR(100),
    BaoXiuRenYuan VARCHAR(50),
    SunHuaiYuanYin VARCHAR(500),
    TianXieBaoXiuDan VARCHAR(50),
    BeiZhu VARCHAR(500),
    Operator VARCHAR(50),
    AddTime DATETIME
);
CREATE INDEX ix_T_BaoXiuJiLu_SheBeiID ON T_BaoXiuJiLu (SheBeiID);
CREATE INDEX ix_T_BaoXiuJiLu_Operator_Sequence ON T_BaoXiuJiLu (Operator, Sequence);
CREATE INDEX ix_T_BaoXiuJiLu_Sequence ON T_BaoXiuJiLu (Sequence);

-- tools (TaiZhangType 1) and fixtures (TaiZhangType 2)
CREATE TABLE D_BiaoZhunWuZhi (
    BianHao INTEGER PRIMARY KEY AUTOINCREMENT,
    TaiZhangType SMALLINT,
    WuZhiBianHao VARCHAR(50),
    ChuChangBianHao VARCHAR(50),
    WuZhiMingCheng INTEGER,
    ZhuangTai INTEGER,
    XingHaoGuiGe VARCHAR(50),
    DengJiJingDu VARCHAR(50),
    ShengChanChangJia VARCHAR(50),
    GouRuRiQi DATETIME,
    DanJia NUMERIC,
    ShuLiang NUMERIC,
    YouXiaoQi DATETIME,
    ShiYongYiQi VARCHAR(50),
    ShiYongBuMen INTEGER,
    ZeRenRen VARCHAR(50),
    JianDingZhouQi INTEGER,
    JianDingRiQi DATETIME,
    XiaCiJianDingRiQi DATETIME,
    JianDingBuMen INTEGER,
    JianDingJiLu VARCHAR(50),
    FangZhiDiDian_ID INTEGER,
    SuoYongWeiZhi VARCHAR(200),
    BaoGuanRen VARCHAR(50),
    JieYongRen VARCHAR(50),
    JieYongRiQi DATETIME,
    JiLiang INTEGER,
    IsNoInfoCar INTEGER,
    BeiZhu VARCHAR(255),
    LuRuYuan VARCHAR(50),
    LuRuRiQi DATETIME
);
CREATE INDEX ix_D_BiaoZhunWuZhi_TaiZhangType_WuZhiBianHao ON D_BiaoZhunWuZhi (TaiZhangType, WuZhiBianHao);
CREATE INDEX ix_D_BiaoZhunWuZhi_WuZhiBianHao ON D_BiaoZhunWuZhi (WuZhiBianHao);
-- a tool or fixture code is unique over both kinds, compared trimmed and without ASCII case
CREATE UNIQUE INDEX ux_D_BiaoZhunWuZhi_Code ON D_BiaoZhunWuZhi (lower(trim(WuZhiBianHao, ' ' || char(9, 10, 11, 12, 13, 12288))))
    WHERE lower(trim(WuZhiBianHao, ' ' || char(9, 10, 11, 12, 13, 12288))) <> '';

-- calibration history of a tool or fixture
CREATE TABLE C_B_JianDingRiQi (
    BianHao INTEGER PRIMARY KEY AUTOINCREMENT,
    SBBH INTEGER,
    JianDingRiQi DATETIME,
    JianDingDanWei VARCHAR(100),
    JianDingJieGuo VARCHAR(10)
);
CREATE INDEX ix_C_B_JianDingRiQi_SBBH ON C_B_JianDingRiQi (SBBH);

-- borrow history of a tool or fixture
CREATE TABLE C_B_JieYongJiLv (
    BianHao INTEGER PRIMARY KEY AUTOINCREMENT,
    SBBH INTEGER,
    JieYongRen VARCHAR(50),
    JieYongRiQi DATETIME,
    GuiHuanRen VARCHAR(50),
    GuiHuanRiQi DATETIME
);
CREATE INDEX ix_C_B_JieYongJiLv_SBBH ON C_B_JieYongJiLv (SBBH);

-- stop-use and scrapping records of a tool or fixture
CREATE TABLE C_B_BaoFeiJiLv (
    BianHao INTEGER PRIMARY KEY AUTOINCREMENT,
    SBBH INTEGER,
    TingYongRiQi DATETIME,
    ShenQingRiQi DATETIME,
    ShenQingRen VARCHAR(50),
    IsNoPiFu INTEGER,
    BaoFeiRiQi DATETIME
);
CREATE INDEX ix_C_B_BaoFeiJiLv_SBBH ON C_B_BaoFeiJiLv (SBBH);

-- catalogue tree of the document store, ID numbered by the tree
CREATE TABLE Experience_Catalog (
    ID INTEGER PRIMARY KEY,
    ParentID INTEGER,
    Name VARCHAR(100),
    Code VARCHAR(50)
);
CREATE INDEX ix_Experience_Catalog_ParentID ON Experience_Catalog (ParentID);

-- files of the document store, FileID numbered by the application
CREATE TABLE Experience_File (
    FileID INTEGER PRIMARY KEY,
    CatalogID INTEGER,
    FileType INTEGER,
    FileName VARCHAR(255),
    FileExt VARCHAR(50),
    FileContent BLOB,
    Operator VARCHAR(50),
    AddTime DATETIME
);
CREATE INDEX ix_Experience_File_CatalogID ON Experience_File (CatalogID);

-- category tree of the standards register, ID numbered by the tree
CREATE TABLE J_BiaoZhunType (
    ID INTEGER PRIMARY KEY,
    ParentID INTEGER,
    Name VARCHAR(100),
    Code VARCHAR(50),
    Del SMALLINT,
    Stop SMALLINT,
    YeZi SMALLINT,
    Position INTEGER,
    Operator VARCHAR(50),
    AddTime DATETIME
);
CREATE INDEX ix_J_BiaoZhunType_ParentID ON J_BiaoZhunType (ParentID);

-- technical standards, BiaoZhunID numbered by the application
CREATE TABLE D_BiaoZhunInfo (
    BiaoZhunID INTEGER PRIMARY KEY,
    CatalogID INTEGER,
    BiaoZhunBianHao VARCHAR(50),
    BiaoZhunName VARCHAR(200),
    WithinNumber VARCHAR(100),
    EnglishName VARCHAR(200),
    TechnicStandardState VARCHAR(100),
    ReplaceNumber VARCHAR(100),
    IssuanceDate DATETIME,
    ActualizeDate DATETIME,
    ReturnedUnits VARCHAR(100),
    BeiAnHao VARCHAR(50),
    FaZhengDanWei VARCHAR(200),
    FaZhengRiQi DATETIME,
    YouXiaoRiQi DATETIME,
    HuanZhengRiQi DATETIME,
    BeiZhu VARCHAR(5000),
    ChengPinInfoKeyID VARCHAR(50),
    Picture BLOB,
    Ext VARCHAR(50),
    Operator VARCHAR(50),
    AddTime DATETIME
);
CREATE INDEX ix_D_BiaoZhunInfo_CatalogID ON D_BiaoZhunInfo (CatalogID);
CREATE INDEX ix_D_BiaoZhunInfo_YouXiaoRiQi ON D_BiaoZhunInfo (YouXiaoRiQi);

-- filing history of a standard
CREATE TABLE C_BiaoZhun_JiLu (
    BiaoZhunJiLuID INTEGER PRIMARY KEY,
    BiaoZhunID INTEGER,
    BiaoZhunBianHao VARCHAR(50),
    BeiAnHao VARCHAR(50),
    BiaoZhunName VARCHAR(200),
    FaZhengDanWei VARCHAR(200),
    FaZhengRiQi DATETIME,
    YouXiaoRiQi DATETIME,
    HuanZhengRiQi DATETIME,
    BeiZhu VARCHAR(255),
    Ext VARCHAR(50),
    Operator VARCHAR(50),
    AddTime DATETIME
);
CREATE INDEX ix_C_BiaoZhun_JiLu_BiaoZhunID_BiaoZhunJiLuID ON C_BiaoZhun_JiLu (BiaoZhunID, BiaoZhunJiLuID);

-- attached files of a standard, ModifyPeople and ModifyDate are the check-out marks
CREATE TABLE C_BiaoZhun_File (
    FileID INTEGER PRIMARY KEY,
    CatalogID INTEGER,
    FileType INTEGER,
    FileName VARCHAR(255),
    FileExt VARCHAR(50),
    FileContent BLOB,
    Operator VARCHAR(50),
    AddTime DATETIME,
    ModifyPeople VARCHAR(50),
    ModifyDate DATETIME
);
CREATE INDEX ix_C_BiaoZhun_File_CatalogID ON C_BiaoZhun_File (CatalogID);
CREATE INDEX ix_C_BiaoZhun_File_ModifyPeople ON C_BiaoZhun_File (ModifyPeople);

-- category tree of the certificates register, ID numbered by the tree
CREATE TABLE J_ZhengShuType (
    ID INTEGER PRIMARY KEY,
    ParentID INTEGER,
    Name VARCHAR(100),
    Code VARCHAR(50),
    Del SMALLINT,
    Stop SMALLINT,
    YeZi SMALLINT,
    Position INTEGER,
    Operator VARCHAR(50),
    AddTime DATETIME
);
CREATE INDEX ix_J_ZhengShuType_ParentID ON J_ZhengShuType (ParentID);

-- certificates, ZhengShuID numbered by the application
CREATE TABLE D_ZhengShuInfo (
    ZhengShuID INTEGER PRIMARY KEY,
    CatalogID INTEGER,
    ZhengShuBianHao VARCHAR(50),
    ZhengShuName VARCHAR(200),
    FaZhengDanWei VARCHAR(200),
    FaZhengRiQi DATETIME,
    YouXiaoRiQi DATETIME,
    HuanZhengRiQi DATETIME,
    BeiZhu VARCHAR(255),
    Picture BLOB,
    Ext VARCHAR(50),
    Operator VARCHAR(50),
    AddTime DATETIME,
    ChengPinInfoKeyID VARCHAR(50)
);
CREATE INDEX ix_D_ZhengShuInfo_CatalogID_ZhengShuBianHao ON D_ZhengShuInfo (CatalogID, ZhengShuBianHao);
CREATE INDEX ix_D_ZhengShuInfo_ZhengShuBianHao ON D_ZhengShuInfo (ZhengShuBianHao);
CREATE INDEX ix_D_ZhengShuInfo_ZhengShuName ON D_ZhengShuInfo (ZhengShuName);
CREATE INDEX ix_D_ZhengShuInfo_YouXiaoRiQi ON D_ZhengShuInfo (YouXiaoRiQi);

-- renewal history of a certificate
CREATE TABLE C_ZhengShu_JiLu (
    ZhengShuJiLuID INTEGER PRIMARY KEY,
    ZhengShuID INTEGER,
    ZhengShuBianHao VARCHAR(50),
    ZhengShuName VARCHAR(200),
    FaZhengDanWei VARCHAR(200),
    FaZhengRiQi DATETIME,
    YouXiaoRiQi DATETIME,
    HuanZhengRiQi DATETIME,
    BeiZhu VARCHAR(255),
    Ext VARCHAR(50),
    Operator VARCHAR(50),
    AddTime DATETIME
);
CREATE INDEX ix_C_ZhengShu_JiLu_ZhengShuID_ZhengShuJiLuID ON C_ZhengShu_JiLu (ZhengShuID, ZhengShuJiLuID);

-- attached files of a certificate
CREATE TABLE C_ZhengShu_File (
    FileID INTEGER PRIMARY KEY,
    CatalogID INTEGER,
    FileType INTEGER,
    FileName VARCHAR(255),
    FileExt VARCHAR(50),
    FileContent BLOB,
    Operator VARCHAR(50),
    AddTime DATETIME
);
CREATE INDEX ix_C_ZhengShu_File_CatalogID ON C_ZhengShu_File (CatalogID);

-- Months are added so that the day of the month is kept and falls back to the last day of a
-- shorter month (31 January + 1 month = the last day of February). datetime(x, 'N months')
-- alone rolls an overflowing day into the next month (31 January + 1 month = 3 March): then
-- the day of its result differs from the day of x and equals the number of days to step back.

-- latest calibration record (highest key) per instrument
CREATE VIEW v_JianDingBianHao AS
SELECT
    c.SBBH AS SBBH,
    MAX(c.BianHao) AS MaxBianHao
FROM C_JianDingRiQi c
WHERE c.SBBH IN (SELECT BianHao FROM D_YiQiSheBei)
GROUP BY c.SBBH;

-- latest use record (JiLvType 1, highest key) per instrument
CREATE VIEW v_ShiYongBianHao AS
SELECT
    c.SBBH AS SBBH,
    MAX(c.BianHao) AS MaxBianHao
FROM C_JieYongJiLv c
WHERE c.JiLvType = 1 AND c.SBBH IN (SELECT BianHao FROM D_YiQiSheBei)
GROUP BY c.SBBH;

-- latest maintenance record (highest key) per instrument
CREATE VIEW v_BaoYangBianHao AS
SELECT
    c.SBBH AS SBBH,
    MAX(c.BianHao) AS MaxBianHao
FROM C_BaoYangJiLu c
WHERE c.SBBH IN (SELECT BianHao FROM D_YiQiSheBei)
GROUP BY c.SBBH;

-- latest interim-check date per instrument and the checking department of that check
CREATE VIEW v_HeChaRiQi AS
SELECT
    c.SBBH AS SBBH,
    MAX(c.HeChaRiQi) AS MaxHeChaRiQi,
    (SELECT h2.HeChaDanWei FROM C_HeChaJiLu h2 WHERE h2.SBBH = c.SBBH AND h2.HeChaRiQi IS NOT NULL ORDER BY h2.HeChaRiQi DESC, h2.BianHao DESC LIMIT 1) AS MaxHeChaDanWei
FROM C_HeChaJiLu c
WHERE c.SBBH IN (SELECT BianHao FROM D_YiQiSheBei)
GROUP BY c.SBBH;

-- one row per registration line with its header and instrument.
-- SheBeiBianHao here is the unified code of the instrument, SBBH its key
CREATE VIEW v_ChuRuKuJiLu AS
SELECT
    d.SheBeiMingCheng AS SheBeiMingCheng,
    d.XingHaoGuiGe AS XingHaoGuiGe,
    d.SheBeiBianHao AS SheBeiBianHao,
    d.ChuChangBianHao AS ChuChangBianHao,
    d.SheBeiZhuangTai AS SheBeiZhuangTai,
    d.GouRuRiQi AS GouRuRiQi,
    d.GuZiBianHao AS GuZiBianHao,
    d.BianHao AS SBBH,
    l.ChuRuKuJiLuID AS ChuRuKuJiLuID,
    l.LingYongRiQi AS LingYongRiQi,
    l.GuiHuanRiQi AS GuiHuanRiQi,
    l.LingYongWeiZhi AS LingYongWeiZhi,
    l.GuiHuanWeiZhi AS GuiHuanWeiZhi,
    l.YiQiZhuangTai AS YiQiZhuangTai,
    l.GuiHuanRen AS GuiHuanRen,
    l.GuiHuanYanShouRen AS GuiHuanYanShouRen,
    l.GuiHuanZhuangKuang AS GuiHuanZhuangKuang,
    r.ChuRuKuDengJiID AS ChuRuKuDengJiID,
    r.ProjectNum AS ProjectNum,
    r.ProjectName AS ProjectName,
    r.DengJiNum AS DengJiNum,
    r.DengJiRiQi AS DengJiRiQi,
    r.BuMenFuZeRen AS BuMenFuZeRen,
    r.BeiZhu AS BeiZhu,
    r.InputPeople AS InputPeople,
    r.InputDate AS InputDate,
    r.ModifyPeople AS ModifyPeople,
    r.ModifyDate AS ModifyDate,
    r.JieYongBuMen AS JieYongBuMen,
    r.JieYongRen AS JieYongRen,
    r.JieYongLinkmanTel AS JieYongLinkmanTel,
    r.ZeRenRen AS ZeRenRen,
    r.JingShouRen AS JingShouRen
FROM C_ChuRuKuJiLu l
INNER JOIN D_ChuRuKuDengJi r ON r.ChuRuKuDengJiID = l.ChuRuKuDengJiID
INNER JOIN D_YiQiSheBei d ON d.BianHao = l.SheBeiBianHao;

-- one row per instrument with its latest records and next-due dates.
-- Latest means the highest key, except for interim checks, which go by date (on a tie the
-- check entered last). Next calibration = latest calibration date + JianDingZhouQi months - 1 day,
-- next interim check and next maintenance add their cycles with no day taken off.
-- Each due date is read by its own index seek, so a filter on it is decided before the joins run.
CREATE VIEW v_YiQiSheBei AS
SELECT
    d.BianHao AS BianHao,
    d.SheBeiBianHao AS SheBeiBianHao,
    d.XingHaoGuiGe AS XingHaoGuiGe,
    d.LiangCheng AS LiangCheng,
    d.JingDu AS JingDu,
    d.JiLiang AS JiLiang,
    d.ShengChanRiQi AS ShengChanRiQi,
    d.ShengChanChangJia AS ShengChanChangJia,
    d.ChuChangBianHao AS ChuChangBianHao,
    d.GouRuRiQi AS GouRuRiQi,
    d.DanJia AS DanJia,
    d.QiYouRiQi AS QiYouRiQi,
    d.ShiYouBuMen AS ShiYouBuMen,
    d.FangZhiDiDian AS FangZhiDiDian,
    d.YongTu AS YongTu,
    d.YiQiLeiBie AS YiQiLeiBie,
    d.JiLiangLeiBie AS JiLiangLeiBie,
    d.JianDingZhouQi AS JianDingZhouQi,
    d.ZeRenRen AS ZeRenRen,
    d.SheBeiZhuangTai AS SheBeiZhuangTai,
    d.BeiZhu AS BeiZhu,
    d.JiBie AS JiBie,
    d.LuRuYuan AS LuRuYuan,
    d.LuRuRiQi AS LuRuRiQi,
    d.GongLv AS GongLv,
    d.ShuLiang AS ShuLiang,
    d.ZhuangTai AS ZhuangTai,
    d.SheBeiMingCheng AS SheBeiMingCheng,
    d.ZaiYong AS ZaiYong,
    d.BaoGuanRen AS BaoGuanRen,
    d.SuoYongWeiZhi AS SuoYongWeiZhi,
    d.ZuZiRiQi AS ZuZiRiQi,
    d.GuanLiFenLei AS GuanLiFenLei,
    d.SheBeiWuCha AS SheBeiWuCha,
    d.CatalogID AS CatalogID,
    d.ChuChangRiQiStr AS ChuChangRiQiStr,
    d.GouMaiRiQiStr AS GouMaiRiQiStr,
    d.QiYouRiQiStr AS QiYouRiQiStr,
    d.CunFanWeiZi AS CunFanWeiZi,
    d.JingXiaoShang AS JingXiaoShang,
    d.GuZiBianHao AS GuZiBianHao,
    d.SheBeiPinPai AS SheBeiPinPai,
    d.SheBeiDengJi AS SheBeiDengJi,
    d.PeiShuDanWei AS PeiShuDanWei,
    d.JianDingYaoQiu AS JianDingYaoQiu,
    d.ZheJiuNianXian AS ZheJiuNianXian,
    d.CanZhiLv AS CanZhiLv,
    d.HeChaZhouQi AS HeChaZhouQi,
    d.BaoYangZhouQi AS BaoYangZhouQi,
    d.BaoYangFangShi AS BaoYangFangShi,
    j.JianDingDanWei AS JianDingDanWei,
    j.JianDingRiQi AS JianDingRiQi,
    j.JianDingJieGuo AS JianDingJieGuo,
    j.JianDingJieLun AS JianDingJieLun,
    j.JianDingRen AS JianDingRen,
    j.ZhengShuBianHao AS ZhengShuBianHao,
    j.JianDingFeiYong AS JianDingFeiYong,
    (SELECT CASE WHEN substr(datetime(c.JianDingRiQi, d.JianDingZhouQi || ' months'), 9, 2) = substr(c.JianDingRiQi, 9, 2) THEN datetime(c.JianDingRiQi, d.JianDingZhouQi || ' months', '-1 days')
        ELSE datetime(datetime(c.JianDingRiQi, d.JianDingZhouQi || ' months'), '-' || (substr(datetime(c.JianDingRiQi, d.JianDingZhouQi || ' months'), 9, 2) + 1) || ' days') END
        FROM C_JianDingRiQi c WHERE c.SBBH = d.BianHao
        ORDER BY c.BianHao DESC LIMIT 1) AS XiaCiJianDingRiQi,
    COALESCE(u.JieYongBuMen, d.PeiShuDanWei) AS JieYongBuMen,
    u.JieYongRen AS JieYongRen,
    u.JieYongRiQi AS JieYongRiQi,
    u.JieYongLinkmanTel AS JieYongLinkmanTel,
    h.HeChaRiQi AS MaxHeChaRiQi,
    h.HeChaDanWei AS MaxHeChaDanWei,
    (SELECT CASE WHEN substr(datetime(c.HeChaRiQi, d.HeChaZhouQi || ' months'), 9, 2) = substr(c.HeChaRiQi, 9, 2) THEN datetime(c.HeChaRiQi, d.HeChaZhouQi || ' months')
        ELSE datetime(datetime(c.HeChaRiQi, d.HeChaZhouQi || ' months'), '-' || substr(datetime(c.HeChaRiQi, d.HeChaZhouQi || ' months'), 9, 2) || ' days') END
        FROM C_HeChaJiLu c WHERE c.SBBH = d.BianHao AND c.HeChaRiQi IS NOT NULL
        ORDER BY c.HeChaRiQi DESC, c.BianHao DESC LIMIT 1) AS XiaCiHeChaRiQi,
    b.BaoYangRiQi AS BaoYangRiQi,
    b.BaoYangRen AS BaoYangRen,
    b.YanShouRen AS YanShouRen,
    (SELECT CASE WHEN substr(datetime(c.BaoYangRiQi, d.BaoYangZhouQi || ' months'), 9, 2) = substr(c.BaoYangRiQi, 9, 2) THEN datetime(c.BaoYangRiQi, d.BaoYangZhouQi || ' months')
        ELSE datetime(datetime(c.BaoYangRiQi, d.BaoYangZhouQi || ' months'), '-' || substr(datetime(c.BaoYangRiQi, d.BaoYangZhouQi || ' months'), 9, 2) || ' days') END
        FROM C_BaoYangJiLu c WHERE c.SBBH = d.BianHao
        ORDER BY c.BianHao DESC LIMIT 1) AS XiaCiBaoYangRiQi,
    l.LingYongRiQi AS LingYongRiQi,
    l.GuiHuanRiQi AS GuiHuanRiQi,
    r.DengJiRiQi AS DengJiRiQi,
    COALESCE(r.JieYongBuMen, d.PeiShuDanWei) AS LingYongBuMen,
    r.JieYongRen AS LingYongRen,
    r.JieYongLinkmanTel AS LingYongLinkmanTel,
    r.ZeRenRen AS LingYongZeRenRen,
    r.JingShouRen AS JingShouRen,
    l.LingYongWeiZhi AS LingYongWeiZhi,
    l.GuiHuanWeiZhi AS GuiHuanWeiZhi
FROM D_YiQiSheBei d
LEFT JOIN C_JianDingRiQi j ON j.BianHao =
    (SELECT MAX(j2.BianHao) FROM C_JianDingRiQi j2 WHERE j2.SBBH = d.BianHao)
LEFT JOIN C_HeChaJiLu h ON h.BianHao =
    (SELECT h2.BianHao FROM C_HeChaJiLu h2 WHERE h2.SBBH = d.BianHao AND h2.HeChaRiQi IS NOT NULL
     ORDER BY h2.HeChaRiQi DESC, h2.BianHao DESC LIMIT 1)
LEFT JOIN C_BaoYangJiLu b ON b.BianHao =
    (SELECT MAX(b2.BianHao) FROM C_BaoYangJiLu b2 WHERE b2.SBBH = d.BianHao)
LEFT JOIN C_JieYongJiLv u ON u.BianHao =
    (SELECT MAX(u2.BianHao) FROM C_JieYongJiLv u2 WHERE u2.SBBH = d.BianHao AND u2.JiLvType = 1)
LEFT JOIN C_ChuRuKuJiLu l ON l.ChuRuKuJiLuID =
    (SELECT MAX(l2.ChuRuKuJiLuID) FROM C_ChuRuKuJiLu l2 WHERE l2.SheBeiBianHao = d.BianHao)
    AND EXISTS (SELECT 1 FROM D_ChuRuKuDengJi r2 WHERE r2.ChuRuKuDengJiID = l.ChuRuKuDengJiID)
LEFT JOIN D_ChuRuKuDengJi r ON r.ChuRuKuDengJiID = l.ChuRuKuDengJiID;

-- one row per main accessory of an existing instrument with its latest calibration
-- (highest key) and next-due date (calibration date + the accessory cycle, no day taken off),
-- and the instrument's latest use record and registration line
CREATE VIEW v_FuJian AS
SELECT
    k.JianDingDanWei AS JianDingDanWei,
    k.JianDingRiQi AS JianDingRiQi,
    k.JianDingJieGuo AS JianDingJieGuo,
    k.JianDingJieLun AS JianDingJieLun,
    k.JianDingRen AS JianDingRen,
    k.ZhengShuBianHao AS ZhengShuBianHao,
    k.JianDingFeiYong AS JianDingFeiYong,
    (SELECT CASE WHEN substr(datetime(c.JianDingRiQi, f.JianDingZhouQi || ' months'), 9, 2) = substr(c.JianDingRiQi, 9, 2) THEN datetime(c.JianDingRiQi, f.JianDingZhouQi || ' months')
        ELSE datetime(datetime(c.JianDingRiQi, f.JianDingZhouQi || ' months'), '-' || substr(datetime(c.JianDingRiQi, f.JianDingZhouQi || ' months'), 9, 2) || ' days') END
        FROM C_F_JianDingRiQi c WHERE c.FJBH = f.BianHao
        ORDER BY c.BianHao DESC LIMIT 1) AS XiaCiJianDingRiQi,
    f.XuHao AS XuHao,
    f.sName AS sName,
    f.ShuLiang AS ShuLiang,
    f.XingHao AS XingHao,
    f.ChangJia AS ChangJia,
    f.ChuChangBianHao AS ChuChangBianHao,
    f.JianDingZhouQi AS JianDingZhouQi,
    f.SBBH AS SBBH,
    d.SheBeiBianHao AS SheBeiBianHao,
    d.GuZiBianHao AS GuZiBianHao,
    d.SheBeiMingCheng AS SheBeiMingCheng,
    d.CatalogID AS CatalogID,
    d.SheBeiZhuangTai AS SheBeiZhuangTai,
    d.CunFanWeiZi AS CunFanWeiZi,
    COALESCE(u.JieYongBuMen, d.PeiShuDanWei) AS JieYongBuMen,
    u.JieYongRen AS JieYongRen,
    u.JieYongLinkmanTel AS JieYongLinkmanTel,
    u.JieYongRiQi AS JieYongRiQi,
    l.LingYongRiQi AS LingYongRiQi,
    l.GuiHuanRiQi AS GuiHuanRiQi,
    r.DengJiRiQi AS DengJiRiQi,
    COALESCE(r.JieYongBuMen, d.PeiShuDanWei) AS LingYongBuMen,
    r.JieYongRen AS LingYongRen,
    r.ZeRenRen AS LingYongZeRenRen,
    r.JingShouRen AS JingShouRen,
    l.LingYongWeiZhi AS LingYongWeiZhi,
    l.GuiHuanWeiZhi AS GuiHuanWeiZhi
FROM C_FuJian f
INNER JOIN D_YiQiSheBei d ON d.BianHao = f.SBBH
LEFT JOIN C_F_JianDingRiQi k ON k.BianHao =
    (SELECT MAX(k2.BianHao) FROM C_F_JianDingRiQi k2 WHERE k2.FJBH = f.BianHao)
LEFT JOIN C_JieYongJiLv u ON u.BianHao =
    (SELECT MAX(u2.BianHao) FROM C_JieYongJiLv u2 WHERE u2.SBBH = d.BianHao AND u2.JiLvType = 1)
LEFT JOIN C_ChuRuKuJiLu l ON l.ChuRuKuJiLuID =
    (SELECT MAX(l2.ChuRuKuJiLuID) FROM C_ChuRuKuJiLu l2 WHERE l2.SheBeiBianHao = d.BianHao)
    AND EXISTS (SELECT 1 FROM D_ChuRuKuDengJi r2 WHERE r2.ChuRuKuDengJiID = l.ChuRuKuDengJiID)
LEFT JOIN D_ChuRuKuDengJi r ON r.ChuRuKuDengJiID = l.ChuRuKuDengJiID;

-- instruments in store: on no line that is out (YiQiZhuangTai 0)
CREATE VIEW v_YiQiRuKu AS
SELECT d.*
FROM D_YiQiSheBei d
WHERE NOT EXISTS (SELECT 1 FROM C_ChuRuKuJiLu c WHERE c.SheBeiBianHao = d.BianHao AND c.YiQiZhuangTai = 0);

-- calibration records with their instrument (summary windows)
CREATE VIEW v_JianDingJiLv AS
SELECT
    c.BianHao AS BianHao,
    c.SBBH AS SBBH,
    d.SheBeiBianHao AS SheBeiBianHao,
    d.GuZiBianHao AS GuZiBianHao,
    d.SheBeiMingCheng AS SheBeiMingCheng,
    d.XingHaoGuiGe AS XingHaoGuiGe,
    d.ChuChangBianHao AS ChuChangBianHao,
    d.ShiYouBuMen AS ShiYouBuMen,
    d.SheBeiZhuangTai AS SheBeiZhuangTai,
    d.JianDingZhouQi AS JianDingZhouQi,
    d.XiaCiJianDingRiQi AS XiaCiJianDingRiQi,
    c.JianDingRiQi AS JianDingRiQi,
    c.JianDingDanWei AS JianDingDanWei,
    c.JianDingJieGuo AS JianDingJieGuo,
    c.JianDingJieLun AS JianDingJieLun,
    c.JianDingFeiYong AS JianDingFeiYong,
    c.JianDingRen AS JianDingRen,
    c.ZhengShuBianHao AS ZhengShuBianHao,
    c.IsNoJieGuoQueRen AS IsNoJieGuoQueRen,
    c.IsNoBiaoShiFaFang AS IsNoBiaoShiFaFang,
    c.IsNoGuiDang AS IsNoGuiDang,
    c.BeiZhu AS BeiZhu
FROM C_JianDingRiQi c
INNER JOIN D_YiQiSheBei d ON d.BianHao = c.SBBH;

-- repair records with their instrument (summary windows)
CREATE VIEW v_WeiXiuJiLv AS
SELECT
    d.SheBeiBianHao AS SheBeiBianHao,
    d.GuZiBianHao AS GuZiBianHao,
    d.SheBeiMingCheng AS SheBeiMingCheng,
    d.XingHaoGuiGe AS XingHaoGuiGe,
    d.ChuChangBianHao AS ChuChangBianHao,
    w.BianHao AS BianHao,
    w.BaoXiuRiQi AS BaoXiuRiQi,
    w.WeiXiuRiQi AS WeiXiuRiQi,
    w.SunHuaiYuanYin AS SunHuaiYuanYin,
    w.WeiXiuNeiRong AS WeiXiuNeiRong,
    w.ShiYongBuMen AS ShiYongBuMen,
    w.ShiYongRen AS ShiYongRen,
    w.WeiXiuDanWei AS WeiXiuDanWei,
    w.WeiXiuFeiYong AS WeiXiuFeiYong,
    w.WeiXiuJieGuo AS WeiXiuJieGuo,
    w.WeiXiuCiShu AS WeiXiuCiShu,
    w.IsNoBiaoShiFaFang AS IsNoBiaoShiFaFang,
    w.IsNoGuiDang AS IsNoGuiDang,
    w.BeiZhu AS BeiZhu
FROM C_WeiXiuJiLv w
INNER JOIN D_YiQiSheBei d ON d.BianHao = w.SBBH;

-- maintenance records with their instrument (summary windows)
CREATE VIEW v_BaoYangJiLu AS
SELECT
    d.SheBeiBianHao AS SheBeiBianHao,
    d.GuZiBianHao AS GuZiBianHao,
    d.SheBeiMingCheng AS SheBeiMingCheng,
    d.XingHaoGuiGe AS XingHaoGuiGe,
    d.ChuChangBianHao AS ChuChangBianHao,
    b.BianHao AS BianHao,
    b.SBBH AS SBBH,
    b.XuHao AS XuHao,
    b.sName AS sName,
    b.BaoYangRiQi AS BaoYangRiQi,
    b.BaoYangNeiRong AS BaoYangNeiRong,
    b.BaoYangRen AS BaoYangRen,
    b.YanShouRen AS YanShouRen,
    b.ShuLiang AS ShuLiang,
    b.IsNoGuiDang AS IsNoGuiDang,
    b.BeiZhu AS BeiZhu
FROM C_BaoYangJiLu b
INNER JOIN D_YiQiSheBei d ON d.BianHao = b.SBBH;

-- instruments out now (lines in state 0) per borrowing department, by kind of instrument
CREATE VIEW v_JieYongJiLv AS
SELECT
    r.JieYongBuMen AS JieYongBuMen,
    CAST(COUNT(DISTINCT CASE WHEN d.SheBeiMingCheng LIKE '%全站仪%' THEN d.BianHao END) AS INTEGER) AS QZY,
    CAST(COUNT(DISTINCT CASE WHEN NOT (d.SheBeiMingCheng LIKE '%全站仪%') AND d.SheBeiMingCheng LIKE '%经纬仪%' THEN d.BianHao END) AS INTEGER) AS JWY,
    CAST(COUNT(DISTINCT CASE WHEN NOT (d.SheBeiMingCheng LIKE '%全站仪%') AND NOT (d.SheBeiMingCheng LIKE '%经纬仪%') AND d.SheBeiMingCheng LIKE '%水准仪%' THEN d.BianHao END) AS INTEGER) AS SZY,
    CAST(COUNT(DISTINCT CASE WHEN (d.SheBeiMingCheng IS NULL OR (NOT (d.SheBeiMingCheng LIKE '%全站仪%') AND NOT (d.SheBeiMingCheng LIKE '%经纬仪%') AND NOT (d.SheBeiMingCheng LIKE '%水准仪%'))) THEN d.BianHao END) AS INTEGER) AS QT
FROM C_ChuRuKuJiLu l
INNER JOIN D_ChuRuKuDengJi r ON r.ChuRuKuDengJiID = l.ChuRuKuDengJiID
INNER JOIN D_YiQiSheBei d ON d.BianHao = l.SheBeiBianHao
WHERE l.YiQiZhuangTai = 0
GROUP BY r.JieYongBuMen;

-- operation log lines: each operation with its changed fields
CREATE VIEW view_OperateLog AS
SELECT
    m.OperateLogKeyID AS OperateLogKeyID,
    m.UserNum AS UserNum,
    m.UserName AS UserName,
    m.OperateIP AS OperateIP,
    m.OperateType AS OperateType,
    m.OperateTable AS OperateTable,
    m.OperateTableKeyID AS OperateTableKeyID,
    m.OperateResult AS OperateResult,
    m.OperateTime AS OperateTime,
    m.OrganizationKeyID AS OrganizationKeyID,
    m.SubSystemCode AS SubSystemCode,
    m.OperateLogSequence AS OperateLogSequence,
    x.OperateLogDetailKeyID AS OperateLogDetailKeyID,
    x.OperateField AS OperateField,
    x.FieldOldValue AS FieldOldValue,
    x.FieldNewValue AS FieldNewValue,
    x.OperateLogDetailSequence AS OperateLogDetailSequence,
    x.AddTime AS AddTime,
    x.OperateFieldExplain AS OperateFieldExplain
FROM Sys_OperateLog m
LEFT JOIN Sys_OperateLogDetail x ON x.OperateLogKeyID = m.OperateLogKeyID;

PRAGMA user_version = 1;
