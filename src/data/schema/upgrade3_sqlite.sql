-- Schema version 3: the next-due dates of the reminders kept as indexed values.
-- NextDueDate holds, per reminder kind, the due date that v_YiQiSheBei (kinds 0 calibration,
-- 1 interim check, 3 maintenance; OwnerKey = SBBH = the instrument) or v_FuJian (kind 2; OwnerKey
-- the accessory, SBBH its instrument) computes, for every row where it is not NULL. The triggers
-- recompute the rows of an owner from the same expressions whenever a record, a cycle or the
-- owner itself is written, in the writer's transaction; the due queries look their candidates up
-- by (Kind, DueDate) and keep the views' own conditions. The step may run again: it refills.

DROP TABLE IF EXISTS NextDueDate;
CREATE TABLE NextDueDate (
    Kind SMALLINT NOT NULL,
    OwnerKey INTEGER NOT NULL,
    SBBH INTEGER,
    DueDate DATETIME,
    PRIMARY KEY (Kind, OwnerKey)
);
CREATE INDEX ix_NextDueDate_Kind_DueDate ON NextDueDate (Kind, DueDate);
CREATE INDEX ix_NextDueDate_SBBH ON NextDueDate (SBBH);

INSERT INTO NextDueDate (Kind, OwnerKey, SBBH, DueDate)
    SELECT 0, v.BianHao, v.BianHao, v.XiaCiJianDingRiQi FROM v_YiQiSheBei v WHERE v.XiaCiJianDingRiQi IS NOT NULL;

INSERT INTO NextDueDate (Kind, OwnerKey, SBBH, DueDate)
    SELECT 1, v.BianHao, v.BianHao, v.XiaCiHeChaRiQi FROM v_YiQiSheBei v WHERE v.XiaCiHeChaRiQi IS NOT NULL;

INSERT INTO NextDueDate (Kind, OwnerKey, SBBH, DueDate)
    SELECT 3, v.BianHao, v.BianHao, v.XiaCiBaoYangRiQi FROM v_YiQiSheBei v WHERE v.XiaCiBaoYangRiQi IS NOT NULL;

INSERT INTO NextDueDate (Kind, OwnerKey, SBBH, DueDate)
    SELECT 2, x.BianHao, x.SBBH, x.DueDate FROM (SELECT f.BianHao, f.SBBH, (SELECT CASE WHEN substr(datetime(c.JianDingRiQi, f.JianDingZhouQi || ' months'), 9, 2) = substr(c.JianDingRiQi, 9, 2) THEN datetime(c.JianDingRiQi, f.JianDingZhouQi || ' months')
        ELSE datetime(datetime(c.JianDingRiQi, f.JianDingZhouQi || ' months'), '-' || substr(datetime(c.JianDingRiQi, f.JianDingZhouQi || ' months'), 9, 2) || ' days') END
        FROM C_F_JianDingRiQi c WHERE c.FJBH = f.BianHao ORDER BY c.BianHao DESC LIMIT 1) AS DueDate
        FROM C_FuJian f INNER JOIN D_YiQiSheBei d ON d.BianHao = f.SBBH) x
    WHERE x.DueDate IS NOT NULL;

DROP TRIGGER IF EXISTS tr_C_JianDingRiQi_NextDue_ins;
CREATE TRIGGER tr_C_JianDingRiQi_NextDue_ins AFTER INSERT ON C_JianDingRiQi BEGIN
    DELETE FROM NextDueDate WHERE Kind = 0 AND OwnerKey = NEW.SBBH;
    INSERT INTO NextDueDate (Kind, OwnerKey, SBBH, DueDate)
        SELECT 0, v.BianHao, v.BianHao, v.XiaCiJianDingRiQi FROM v_YiQiSheBei v
        WHERE v.BianHao = NEW.SBBH AND v.XiaCiJianDingRiQi IS NOT NULL;
END;

DROP TRIGGER IF EXISTS tr_C_JianDingRiQi_NextDue_upd;
CREATE TRIGGER tr_C_JianDingRiQi_NextDue_upd AFTER UPDATE OF BianHao, SBBH, JianDingRiQi ON C_JianDingRiQi BEGIN
    DELETE FROM NextDueDate WHERE Kind = 0 AND OwnerKey = OLD.SBBH;
    INSERT INTO NextDueDate (Kind, OwnerKey, SBBH, DueDate)
        SELECT 0, v.BianHao, v.BianHao, v.XiaCiJianDingRiQi FROM v_YiQiSheBei v
        WHERE v.BianHao = OLD.SBBH AND v.XiaCiJianDingRiQi IS NOT NULL;
    DELETE FROM NextDueDate WHERE Kind = 0 AND OwnerKey = NEW.SBBH;
    INSERT INTO NextDueDate (Kind, OwnerKey, SBBH, DueDate)
        SELECT 0, v.BianHao, v.BianHao, v.XiaCiJianDingRiQi FROM v_YiQiSheBei v
        WHERE v.BianHao = NEW.SBBH AND v.XiaCiJianDingRiQi IS NOT NULL;
END;

DROP TRIGGER IF EXISTS tr_C_JianDingRiQi_NextDue_del;
CREATE TRIGGER tr_C_JianDingRiQi_NextDue_del AFTER DELETE ON C_JianDingRiQi BEGIN
    DELETE FROM NextDueDate WHERE Kind = 0 AND OwnerKey = OLD.SBBH;
    INSERT INTO NextDueDate (Kind, OwnerKey, SBBH, DueDate)
        SELECT 0, v.BianHao, v.BianHao, v.XiaCiJianDingRiQi FROM v_YiQiSheBei v
        WHERE v.BianHao = OLD.SBBH AND v.XiaCiJianDingRiQi IS NOT NULL;
END;

DROP TRIGGER IF EXISTS tr_C_HeChaJiLu_NextDue_ins;
CREATE TRIGGER tr_C_HeChaJiLu_NextDue_ins AFTER INSERT ON C_HeChaJiLu BEGIN
    DELETE FROM NextDueDate WHERE Kind = 1 AND OwnerKey = NEW.SBBH;
    INSERT INTO NextDueDate (Kind, OwnerKey, SBBH, DueDate)
        SELECT 1, v.BianHao, v.BianHao, v.XiaCiHeChaRiQi FROM v_YiQiSheBei v
        WHERE v.BianHao = NEW.SBBH AND v.XiaCiHeChaRiQi IS NOT NULL;
END;

DROP TRIGGER IF EXISTS tr_C_HeChaJiLu_NextDue_upd;
CREATE TRIGGER tr_C_HeChaJiLu_NextDue_upd AFTER UPDATE OF BianHao, SBBH, HeChaRiQi ON C_HeChaJiLu BEGIN
    DELETE FROM NextDueDate WHERE Kind = 1 AND OwnerKey = OLD.SBBH;
    INSERT INTO NextDueDate (Kind, OwnerKey, SBBH, DueDate)
        SELECT 1, v.BianHao, v.BianHao, v.XiaCiHeChaRiQi FROM v_YiQiSheBei v
        WHERE v.BianHao = OLD.SBBH AND v.XiaCiHeChaRiQi IS NOT NULL;
    DELETE FROM NextDueDate WHERE Kind = 1 AND OwnerKey = NEW.SBBH;
    INSERT INTO NextDueDate (Kind, OwnerKey, SBBH, DueDate)
        SELECT 1, v.BianHao, v.BianHao, v.XiaCiHeChaRiQi FROM v_YiQiSheBei v
        WHERE v.BianHao = NEW.SBBH AND v.XiaCiHeChaRiQi IS NOT NULL;
END;

DROP TRIGGER IF EXISTS tr_C_HeChaJiLu_NextDue_del;
CREATE TRIGGER tr_C_HeChaJiLu_NextDue_del AFTER DELETE ON C_HeChaJiLu BEGIN
    DELETE FROM NextDueDate WHERE Kind = 1 AND OwnerKey = OLD.SBBH;
    INSERT INTO NextDueDate (Kind, OwnerKey, SBBH, DueDate)
        SELECT 1, v.BianHao, v.BianHao, v.XiaCiHeChaRiQi FROM v_YiQiSheBei v
        WHERE v.BianHao = OLD.SBBH AND v.XiaCiHeChaRiQi IS NOT NULL;
END;

DROP TRIGGER IF EXISTS tr_C_BaoYangJiLu_NextDue_ins;
CREATE TRIGGER tr_C_BaoYangJiLu_NextDue_ins AFTER INSERT ON C_BaoYangJiLu BEGIN
    DELETE FROM NextDueDate WHERE Kind = 3 AND OwnerKey = NEW.SBBH;
    INSERT INTO NextDueDate (Kind, OwnerKey, SBBH, DueDate)
        SELECT 3, v.BianHao, v.BianHao, v.XiaCiBaoYangRiQi FROM v_YiQiSheBei v
        WHERE v.BianHao = NEW.SBBH AND v.XiaCiBaoYangRiQi IS NOT NULL;
END;

DROP TRIGGER IF EXISTS tr_C_BaoYangJiLu_NextDue_upd;
CREATE TRIGGER tr_C_BaoYangJiLu_NextDue_upd AFTER UPDATE OF BianHao, SBBH, BaoYangRiQi ON C_BaoYangJiLu BEGIN
    DELETE FROM NextDueDate WHERE Kind = 3 AND OwnerKey = OLD.SBBH;
    INSERT INTO NextDueDate (Kind, OwnerKey, SBBH, DueDate)
        SELECT 3, v.BianHao, v.BianHao, v.XiaCiBaoYangRiQi FROM v_YiQiSheBei v
        WHERE v.BianHao = OLD.SBBH AND v.XiaCiBaoYangRiQi IS NOT NULL;
    DELETE FROM NextDueDate WHERE Kind = 3 AND OwnerKey = NEW.SBBH;
    INSERT INTO NextDueDate (Kind, OwnerKey, SBBH, DueDate)
        SELECT 3, v.BianHao, v.BianHao, v.XiaCiBaoYangRiQi FROM v_YiQiSheBei v
        WHERE v.BianHao = NEW.SBBH AND v.XiaCiBaoYangRiQi IS NOT NULL;
END;

DROP TRIGGER IF EXISTS tr_C_BaoYangJiLu_NextDue_del;
CREATE TRIGGER tr_C_BaoYangJiLu_NextDue_del AFTER DELETE ON C_BaoYangJiLu BEGIN
    DELETE FROM NextDueDate WHERE Kind = 3 AND OwnerKey = OLD.SBBH;
    INSERT INTO NextDueDate (Kind, OwnerKey, SBBH, DueDate)
        SELECT 3, v.BianHao, v.BianHao, v.XiaCiBaoYangRiQi FROM v_YiQiSheBei v
        WHERE v.BianHao = OLD.SBBH AND v.XiaCiBaoYangRiQi IS NOT NULL;
END;

DROP TRIGGER IF EXISTS tr_C_F_JianDingRiQi_NextDue_ins;
CREATE TRIGGER tr_C_F_JianDingRiQi_NextDue_ins AFTER INSERT ON C_F_JianDingRiQi BEGIN
    DELETE FROM NextDueDate WHERE Kind = 2 AND OwnerKey = NEW.FJBH;
    INSERT INTO NextDueDate (Kind, OwnerKey, SBBH, DueDate)
        SELECT 2, x.BianHao, x.SBBH, x.DueDate FROM (SELECT f.BianHao, f.SBBH, (SELECT CASE WHEN substr(datetime(c.JianDingRiQi, f.JianDingZhouQi || ' months'), 9, 2) = substr(c.JianDingRiQi, 9, 2) THEN datetime(c.JianDingRiQi, f.JianDingZhouQi || ' months')
        ELSE datetime(datetime(c.JianDingRiQi, f.JianDingZhouQi || ' months'), '-' || substr(datetime(c.JianDingRiQi, f.JianDingZhouQi || ' months'), 9, 2) || ' days') END
        FROM C_F_JianDingRiQi c WHERE c.FJBH = f.BianHao ORDER BY c.BianHao DESC LIMIT 1) AS DueDate
            FROM C_FuJian f INNER JOIN D_YiQiSheBei d ON d.BianHao = f.SBBH WHERE f.BianHao = NEW.FJBH) x
        WHERE x.DueDate IS NOT NULL;
END;

DROP TRIGGER IF EXISTS tr_C_F_JianDingRiQi_NextDue_upd;
CREATE TRIGGER tr_C_F_JianDingRiQi_NextDue_upd AFTER UPDATE OF BianHao, FJBH, JianDingRiQi ON C_F_JianDingRiQi BEGIN
    DELETE FROM NextDueDate WHERE Kind = 2 AND OwnerKey = OLD.FJBH;
    INSERT INTO NextDueDate (Kind, OwnerKey, SBBH, DueDate)
        SELECT 2, x.BianHao, x.SBBH, x.DueDate FROM (SELECT f.BianHao, f.SBBH, (SELECT CASE WHEN substr(datetime(c.JianDingRiQi, f.JianDingZhouQi || ' months'), 9, 2) = substr(c.JianDingRiQi, 9, 2) THEN datetime(c.JianDingRiQi, f.JianDingZhouQi || ' months')
        ELSE datetime(datetime(c.JianDingRiQi, f.JianDingZhouQi || ' months'), '-' || substr(datetime(c.JianDingRiQi, f.JianDingZhouQi || ' months'), 9, 2) || ' days') END
        FROM C_F_JianDingRiQi c WHERE c.FJBH = f.BianHao ORDER BY c.BianHao DESC LIMIT 1) AS DueDate
            FROM C_FuJian f INNER JOIN D_YiQiSheBei d ON d.BianHao = f.SBBH WHERE f.BianHao = OLD.FJBH) x
        WHERE x.DueDate IS NOT NULL;
    DELETE FROM NextDueDate WHERE Kind = 2 AND OwnerKey = NEW.FJBH;
    INSERT INTO NextDueDate (Kind, OwnerKey, SBBH, DueDate)
        SELECT 2, x.BianHao, x.SBBH, x.DueDate FROM (SELECT f.BianHao, f.SBBH, (SELECT CASE WHEN substr(datetime(c.JianDingRiQi, f.JianDingZhouQi || ' months'), 9, 2) = substr(c.JianDingRiQi, 9, 2) THEN datetime(c.JianDingRiQi, f.JianDingZhouQi || ' months')
        ELSE datetime(datetime(c.JianDingRiQi, f.JianDingZhouQi || ' months'), '-' || substr(datetime(c.JianDingRiQi, f.JianDingZhouQi || ' months'), 9, 2) || ' days') END
        FROM C_F_JianDingRiQi c WHERE c.FJBH = f.BianHao ORDER BY c.BianHao DESC LIMIT 1) AS DueDate
            FROM C_FuJian f INNER JOIN D_YiQiSheBei d ON d.BianHao = f.SBBH WHERE f.BianHao = NEW.FJBH) x
        WHERE x.DueDate IS NOT NULL;
END;

DROP TRIGGER IF EXISTS tr_C_F_JianDingRiQi_NextDue_del;
CREATE TRIGGER tr_C_F_JianDingRiQi_NextDue_del AFTER DELETE ON C_F_JianDingRiQi BEGIN
    DELETE FROM NextDueDate WHERE Kind = 2 AND OwnerKey = OLD.FJBH;
    INSERT INTO NextDueDate (Kind, OwnerKey, SBBH, DueDate)
        SELECT 2, x.BianHao, x.SBBH, x.DueDate FROM (SELECT f.BianHao, f.SBBH, (SELECT CASE WHEN substr(datetime(c.JianDingRiQi, f.JianDingZhouQi || ' months'), 9, 2) = substr(c.JianDingRiQi, 9, 2) THEN datetime(c.JianDingRiQi, f.JianDingZhouQi || ' months')
        ELSE datetime(datetime(c.JianDingRiQi, f.JianDingZhouQi || ' months'), '-' || substr(datetime(c.JianDingRiQi, f.JianDingZhouQi || ' months'), 9, 2) || ' days') END
        FROM C_F_JianDingRiQi c WHERE c.FJBH = f.BianHao ORDER BY c.BianHao DESC LIMIT 1) AS DueDate
            FROM C_FuJian f INNER JOIN D_YiQiSheBei d ON d.BianHao = f.SBBH WHERE f.BianHao = OLD.FJBH) x
        WHERE x.DueDate IS NOT NULL;
END;

DROP TRIGGER IF EXISTS tr_C_FuJian_NextDue_ins;
CREATE TRIGGER tr_C_FuJian_NextDue_ins AFTER INSERT ON C_FuJian BEGIN
    DELETE FROM NextDueDate WHERE Kind = 2 AND OwnerKey = NEW.BianHao;
    INSERT INTO NextDueDate (Kind, OwnerKey, SBBH, DueDate)
        SELECT 2, x.BianHao, x.SBBH, x.DueDate FROM (SELECT f.BianHao, f.SBBH, (SELECT CASE WHEN substr(datetime(c.JianDingRiQi, f.JianDingZhouQi || ' months'), 9, 2) = substr(c.JianDingRiQi, 9, 2) THEN datetime(c.JianDingRiQi, f.JianDingZhouQi || ' months')
        ELSE datetime(datetime(c.JianDingRiQi, f.JianDingZhouQi || ' months'), '-' || substr(datetime(c.JianDingRiQi, f.JianDingZhouQi || ' months'), 9, 2) || ' days') END
        FROM C_F_JianDingRiQi c WHERE c.FJBH = f.BianHao ORDER BY c.BianHao DESC LIMIT 1) AS DueDate
            FROM C_FuJian f INNER JOIN D_YiQiSheBei d ON d.BianHao = f.SBBH WHERE f.BianHao = NEW.BianHao) x
        WHERE x.DueDate IS NOT NULL;
END;

DROP TRIGGER IF EXISTS tr_C_FuJian_NextDue_upd;
CREATE TRIGGER tr_C_FuJian_NextDue_upd AFTER UPDATE OF BianHao, SBBH, JianDingZhouQi ON C_FuJian BEGIN
    DELETE FROM NextDueDate WHERE Kind = 2 AND OwnerKey = OLD.BianHao;
    DELETE FROM NextDueDate WHERE Kind = 2 AND OwnerKey = NEW.BianHao;
    INSERT INTO NextDueDate (Kind, OwnerKey, SBBH, DueDate)
        SELECT 2, x.BianHao, x.SBBH, x.DueDate FROM (SELECT f.BianHao, f.SBBH, (SELECT CASE WHEN substr(datetime(c.JianDingRiQi, f.JianDingZhouQi || ' months'), 9, 2) = substr(c.JianDingRiQi, 9, 2) THEN datetime(c.JianDingRiQi, f.JianDingZhouQi || ' months')
        ELSE datetime(datetime(c.JianDingRiQi, f.JianDingZhouQi || ' months'), '-' || substr(datetime(c.JianDingRiQi, f.JianDingZhouQi || ' months'), 9, 2) || ' days') END
        FROM C_F_JianDingRiQi c WHERE c.FJBH = f.BianHao ORDER BY c.BianHao DESC LIMIT 1) AS DueDate
            FROM C_FuJian f INNER JOIN D_YiQiSheBei d ON d.BianHao = f.SBBH WHERE f.BianHao = NEW.BianHao) x
        WHERE x.DueDate IS NOT NULL;
END;

DROP TRIGGER IF EXISTS tr_C_FuJian_NextDue_del;
CREATE TRIGGER tr_C_FuJian_NextDue_del AFTER DELETE ON C_FuJian BEGIN
    DELETE FROM NextDueDate WHERE Kind = 2 AND OwnerKey = OLD.BianHao;
END;

DROP TRIGGER IF EXISTS tr_D_YiQiSheBei_NextDue_ins;
CREATE TRIGGER tr_D_YiQiSheBei_NextDue_ins AFTER INSERT ON D_YiQiSheBei BEGIN
    DELETE FROM NextDueDate WHERE Kind = 0 AND OwnerKey = NEW.BianHao;
    INSERT INTO NextDueDate (Kind, OwnerKey, SBBH, DueDate)
        SELECT 0, v.BianHao, v.BianHao, v.XiaCiJianDingRiQi FROM v_YiQiSheBei v
        WHERE v.BianHao = NEW.BianHao AND v.XiaCiJianDingRiQi IS NOT NULL;
    DELETE FROM NextDueDate WHERE Kind = 1 AND OwnerKey = NEW.BianHao;
    INSERT INTO NextDueDate (Kind, OwnerKey, SBBH, DueDate)
        SELECT 1, v.BianHao, v.BianHao, v.XiaCiHeChaRiQi FROM v_YiQiSheBei v
        WHERE v.BianHao = NEW.BianHao AND v.XiaCiHeChaRiQi IS NOT NULL;
    DELETE FROM NextDueDate WHERE Kind = 3 AND OwnerKey = NEW.BianHao;
    INSERT INTO NextDueDate (Kind, OwnerKey, SBBH, DueDate)
        SELECT 3, v.BianHao, v.BianHao, v.XiaCiBaoYangRiQi FROM v_YiQiSheBei v
        WHERE v.BianHao = NEW.BianHao AND v.XiaCiBaoYangRiQi IS NOT NULL;
    DELETE FROM NextDueDate WHERE Kind = 2 AND SBBH = NEW.BianHao;
    INSERT INTO NextDueDate (Kind, OwnerKey, SBBH, DueDate)
        SELECT 2, x.BianHao, x.SBBH, x.DueDate FROM (SELECT f.BianHao, f.SBBH, (SELECT CASE WHEN substr(datetime(c.JianDingRiQi, f.JianDingZhouQi || ' months'), 9, 2) = substr(c.JianDingRiQi, 9, 2) THEN datetime(c.JianDingRiQi, f.JianDingZhouQi || ' months')
        ELSE datetime(datetime(c.JianDingRiQi, f.JianDingZhouQi || ' months'), '-' || substr(datetime(c.JianDingRiQi, f.JianDingZhouQi || ' months'), 9, 2) || ' days') END
        FROM C_F_JianDingRiQi c WHERE c.FJBH = f.BianHao ORDER BY c.BianHao DESC LIMIT 1) AS DueDate
            FROM C_FuJian f INNER JOIN D_YiQiSheBei d ON d.BianHao = f.SBBH WHERE f.SBBH = NEW.BianHao) x
        WHERE x.DueDate IS NOT NULL;
END;

DROP TRIGGER IF EXISTS tr_D_YiQiSheBei_NextDue_upd;
CREATE TRIGGER tr_D_YiQiSheBei_NextDue_upd AFTER UPDATE OF BianHao, JianDingZhouQi, HeChaZhouQi, BaoYangZhouQi ON D_YiQiSheBei
WHEN OLD.BianHao IS NOT NEW.BianHao OR OLD.JianDingZhouQi IS NOT NEW.JianDingZhouQi
    OR OLD.HeChaZhouQi IS NOT NEW.HeChaZhouQi OR OLD.BaoYangZhouQi IS NOT NEW.BaoYangZhouQi BEGIN
    DELETE FROM NextDueDate WHERE SBBH = OLD.BianHao;
    DELETE FROM NextDueDate WHERE Kind = 0 AND OwnerKey = NEW.BianHao;
    INSERT INTO NextDueDate (Kind, OwnerKey, SBBH, DueDate)
        SELECT 0, v.BianHao, v.BianHao, v.XiaCiJianDingRiQi FROM v_YiQiSheBei v
        WHERE v.BianHao = NEW.BianHao AND v.XiaCiJianDingRiQi IS NOT NULL;
    DELETE FROM NextDueDate WHERE Kind = 1 AND OwnerKey = NEW.BianHao;
    INSERT INTO NextDueDate (Kind, OwnerKey, SBBH, DueDate)
        SELECT 1, v.BianHao, v.BianHao, v.XiaCiHeChaRiQi FROM v_YiQiSheBei v
        WHERE v.BianHao = NEW.BianHao AND v.XiaCiHeChaRiQi IS NOT NULL;
    DELETE FROM NextDueDate WHERE Kind = 3 AND OwnerKey = NEW.BianHao;
    INSERT INTO NextDueDate (Kind, OwnerKey, SBBH, DueDate)
        SELECT 3, v.BianHao, v.BianHao, v.XiaCiBaoYangRiQi FROM v_YiQiSheBei v
        WHERE v.BianHao = NEW.BianHao AND v.XiaCiBaoYangRiQi IS NOT NULL;
    DELETE FROM NextDueDate WHERE Kind = 2 AND SBBH = NEW.BianHao;
    INSERT INTO NextDueDate (Kind, OwnerKey, SBBH, DueDate)
        SELECT 2, x.BianHao, x.SBBH, x.DueDate FROM (SELECT f.BianHao, f.SBBH, (SELECT CASE WHEN substr(datetime(c.JianDingRiQi, f.JianDingZhouQi || ' months'), 9, 2) = substr(c.JianDingRiQi, 9, 2) THEN datetime(c.JianDingRiQi, f.JianDingZhouQi || ' months')
        ELSE datetime(datetime(c.JianDingRiQi, f.JianDingZhouQi || ' months'), '-' || substr(datetime(c.JianDingRiQi, f.JianDingZhouQi || ' months'), 9, 2) || ' days') END
        FROM C_F_JianDingRiQi c WHERE c.FJBH = f.BianHao ORDER BY c.BianHao DESC LIMIT 1) AS DueDate
            FROM C_FuJian f INNER JOIN D_YiQiSheBei d ON d.BianHao = f.SBBH WHERE f.SBBH = NEW.BianHao) x
        WHERE x.DueDate IS NOT NULL;
END;

DROP TRIGGER IF EXISTS tr_D_YiQiSheBei_NextDue_del;
CREATE TRIGGER tr_D_YiQiSheBei_NextDue_del AFTER DELETE ON D_YiQiSheBei BEGIN
    DELETE FROM NextDueDate WHERE SBBH = OLD.BianHao;
END;

PRAGMA user_version = 3;
