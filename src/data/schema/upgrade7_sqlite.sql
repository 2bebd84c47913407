-- Schema version 7: the latest calibration date of every instrument kept as an indexed value.
-- LatestCalibration holds one row per instrument (SBBH = D_YiQiSheBei.BianHao) with the
-- JianDingRiQi of its latest calibration record (the highest C_JianDingRiQi.BianHao), the value
-- v_YiQiSheBei shows as JianDingRiQi; NULL without a record or with an undated one. The triggers
-- recompute an instrument's row whenever one of its records or the instrument itself is written,
-- in the writer's transaction, so lists sorted by that date walk an index instead of ordering
-- the view. The step may run again: it refills.

DROP TABLE IF EXISTS LatestCalibration;
CREATE TABLE LatestCalibration (
    SBBH INTEGER PRIMARY KEY,
    JianDingRiQi DATETIME
);
CREATE INDEX ix_LatestCalibration_JianDingRiQi ON LatestCalibration (JianDingRiQi, SBBH);

INSERT INTO LatestCalibration (SBBH, JianDingRiQi)
    SELECT d.BianHao, (SELECT c.JianDingRiQi FROM C_JianDingRiQi c WHERE c.SBBH = d.BianHao ORDER BY c.BianHao DESC LIMIT 1)
    FROM D_YiQiSheBei d;

DROP TRIGGER IF EXISTS tr_C_JianDingRiQi_Latest_ins;
CREATE TRIGGER tr_C_JianDingRiQi_Latest_ins AFTER INSERT ON C_JianDingRiQi BEGIN
    UPDATE LatestCalibration SET JianDingRiQi = (SELECT c.JianDingRiQi FROM C_JianDingRiQi c WHERE c.SBBH = NEW.SBBH ORDER BY c.BianHao DESC LIMIT 1)
        WHERE SBBH = NEW.SBBH;
END;

DROP TRIGGER IF EXISTS tr_C_JianDingRiQi_Latest_upd;
CREATE TRIGGER tr_C_JianDingRiQi_Latest_upd AFTER UPDATE OF BianHao, SBBH, JianDingRiQi ON C_JianDingRiQi BEGIN
    UPDATE LatestCalibration SET JianDingRiQi = (SELECT c.JianDingRiQi FROM C_JianDingRiQi c WHERE c.SBBH = OLD.SBBH ORDER BY c.BianHao DESC LIMIT 1)
        WHERE SBBH = OLD.SBBH;
    UPDATE LatestCalibration SET JianDingRiQi = (SELECT c.JianDingRiQi FROM C_JianDingRiQi c WHERE c.SBBH = NEW.SBBH ORDER BY c.BianHao DESC LIMIT 1)
        WHERE SBBH = NEW.SBBH;
END;

DROP TRIGGER IF EXISTS tr_C_JianDingRiQi_Latest_del;
CREATE TRIGGER tr_C_JianDingRiQi_Latest_del AFTER DELETE ON C_JianDingRiQi BEGIN
    UPDATE LatestCalibration SET JianDingRiQi = (SELECT c.JianDingRiQi FROM C_JianDingRiQi c WHERE c.SBBH = OLD.SBBH ORDER BY c.BianHao DESC LIMIT 1)
        WHERE SBBH = OLD.SBBH;
END;

DROP TRIGGER IF EXISTS tr_D_YiQiSheBei_Latest_ins;
CREATE TRIGGER tr_D_YiQiSheBei_Latest_ins AFTER INSERT ON D_YiQiSheBei BEGIN
    INSERT OR REPLACE INTO LatestCalibration (SBBH, JianDingRiQi)
        VALUES (NEW.BianHao, (SELECT c.JianDingRiQi FROM C_JianDingRiQi c WHERE c.SBBH = NEW.BianHao ORDER BY c.BianHao DESC LIMIT 1));
END;

DROP TRIGGER IF EXISTS tr_D_YiQiSheBei_Latest_upd;
CREATE TRIGGER tr_D_YiQiSheBei_Latest_upd AFTER UPDATE OF BianHao ON D_YiQiSheBei BEGIN
    DELETE FROM LatestCalibration WHERE SBBH = OLD.BianHao;
    INSERT OR REPLACE INTO LatestCalibration (SBBH, JianDingRiQi)
        VALUES (NEW.BianHao, (SELECT c.JianDingRiQi FROM C_JianDingRiQi c WHERE c.SBBH = NEW.BianHao ORDER BY c.BianHao DESC LIMIT 1));
END;

DROP TRIGGER IF EXISTS tr_D_YiQiSheBei_Latest_del;
CREATE TRIGGER tr_D_YiQiSheBei_Latest_del AFTER DELETE ON D_YiQiSheBei BEGIN
    DELETE FROM LatestCalibration WHERE SBBH = OLD.BianHao;
END;

PRAGMA user_version = 7;
