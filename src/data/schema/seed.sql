-- Rows a new database starts with, on both back ends (after the schema).
-- Every privilege id the program tests, grouped under its menu for the user editor's tree.
-- Rights within a window are siblings of the window's own id rather than its children: the user
-- editor keeps a parent id only while a child is ticked, so a window right held alone would be lost.
INSERT INTO Privilege (Privilege_Id, Parent_Privilegeid, Privilege_Name, IsVisible, PRIVILEGE_ORDER) VALUES
    (1, NULL, '基础信息', 1, 1),
    (101, 1, '仪器名称', 1, 1),
    (102, 1, '仪器状态', 1, 2),
    (103, 1, '仪器等级', 1, 3),
    (104, 1, '仪器品牌', 1, 4),
    (105, 1, '仪器精度', 1, 5),
    (106, 1, '管理部门', 1, 6),
    (107, 1, '使用部门', 1, 7),
    (108, 1, '检定单位', 1, 8),
    (109, 1, '生产厂家', 1, 9),
    (110, 1, '人员管理', 1, 10),
    (2, NULL, '业务台帐', 1, 2),
    (201, 2, '仪器设备台帐', 1, 1),
    (202, 2, '仪器设备台帐：编辑仪器', 1, 2),
    (203, 2, '仪器设备台帐：修改最后检定日期', 1, 3),
    (204, 2, '出入库登记表', 1, 4),
    (210, 2, '扫描条码入库', 1, 5),
    (205, 2, '文件管理', 1, 6),
    (206, 2, '仪器提醒', 1, 7),
    (207, 2, '核查提醒', 1, 8),
    (208, 2, '保养提醒', 1, 9),
    (209, 2, '仪器设备报修记录', 1, 10),
    (20901, 2, '仪器设备报修记录：新增', 1, 11),
    (20902, 2, '仪器设备报修记录：修改', 1, 12),
    (20903, 2, '仪器设备报修记录：删除', 1, 13),
    (20905, 2, '仪器设备报修记录：查看所有用户的报修', 1, 14),
    (3, NULL, '综合查询', 1, 3),
    (301, 3, '仪器设备查询', 1, 1),
    (302, 3, '检定费用汇总表', 1, 2),
    (303, 3, '维修费用汇总表', 1, 3),
    (304, 3, '检定记录汇总台账', 1, 4),
    (305, 3, '使用记录汇总台帐', 1, 5),
    (306, 3, '维修记录汇总台帐', 1, 6),
    (307, 3, '保养记录汇总台帐', 1, 7),
    (308, 3, '固定资产折旧台帐', 1, 8),
    (4, NULL, '系统管理', 1, 4),
    (404, 4, '备份数据', 1, 1),
    (405, 4, '还原数据', 1, 2),
    (403, 4, '界面配置', 1, 3),
    (402, 4, '提醒配置', 1, 4),
    (6, NULL, '标准管理', 1, 5),
    (60101, 6, '标准管理：增加标准', 1, 1),
    (60102, 6, '标准管理：编辑标准', 1, 2),
    (60103, 6, '标准管理：删除标准', 1, 3),
    (60104, 6, '标准管理：查看标准文件', 1, 4);

-- The initial account: Admin with an empty password, holding every privilege.
INSERT INTO Sys_Users (UserID, UserZhangHao, UserName, UserPass, UserState, ChangPass) VALUES
    (1, 'Admin', 'Admin', '', 0, FALSE);
INSERT INTO Staff_Privilege (PARTY_ROLE_ID, PRIVILEGE_ID) SELECT 1, Privilege_Id FROM Privilege;

-- Names of the state code of a registration line.
INSERT INTO S_Vaule (Type, Vaule, ShiFou) VALUES
    (2, 0, '出库'),
    (2, 1, '入库');

-- Captions of the metrology flag of an instrument.
INSERT INTO J_JiLiangLeiXing (JiLiang, JiLiangLeiXing) VALUES
    (TRUE, '是'),
    (FALSE, '否');
