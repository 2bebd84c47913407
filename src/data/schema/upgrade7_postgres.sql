-- Schema version 7: the latest calibration date of every instrument kept as an indexed value.
-- LatestCalibration holds one row per instrument (SBBH = D_YiQiSheBei.BianHao) with the
-- JianDingRiQi of its latest calibration record (the highest C_JianDingRiQi.BianHao), the value
-- v_YiQiSheBei shows as JianDingRiQi; NULL without a record or with an undated one. The triggers
-- recompute an instrument's row whenever one of its records or the instrument itself is written,
-- in the writer's transaction, so lists sorted by that date walk an index instead of ordering
-- the view. The step may run again: it refills.

DROP TABLE IF EXISTS LatestCalibration;
CREATE TABLE LatestCalibration (
    SBBH integer PRIMARY KEY,
    JianDingRiQi timestamp(0)
);
-- NULLs first, as the lists sort them.
CREATE INDEX ix_LatestCalibration_JianDingRiQi ON LatestCalibration (JianDingRiQi NULLS FIRST, SBBH);

INSERT INTO LatestCalibration (SBBH, JianDingRiQi)
    SELECT d.BianHao, (SELECT c.JianDingRiQi FROM C_JianDingRiQi c WHERE c.SBBH = d.BianHao ORDER BY c.BianHao DESC LIMIT 1)
    FROM D_YiQiSheBei d;
ANALYZE LatestCalibration;

CREATE OR REPLACE FUNCTION latestcal_of_instrument(p_key integer) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    -- The row is locked first, so the UPDATE's own snapshot sees a record another writer of the
    -- same instrument committed meanwhile.
    PERFORM 1 FROM LatestCalibration l WHERE l.SBBH = p_key FOR UPDATE;
    UPDATE LatestCalibration l
        SET JianDingRiQi = (SELECT c.JianDingRiQi FROM C_JianDingRiQi c WHERE c.SBBH = p_key ORDER BY c.BianHao DESC LIMIT 1)
        WHERE l.SBBH = p_key;
END
$$;

CREATE OR REPLACE FUNCTION c_jiandingriqi_latest() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP IN ('UPDATE', 'DELETE') THEN
        PERFORM latestcal_of_instrument(OLD.SBBH);
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') THEN
        PERFORM latestcal_of_instrument(NEW.SBBH);
    END IF;
    RETURN NULL;
END
$$;

CREATE OR REPLACE TRIGGER tr_C_JianDingRiQi_Latest_ins AFTER INSERT OR DELETE ON C_JianDingRiQi FOR EACH ROW EXECUTE FUNCTION c_jiandingriqi_latest();

CREATE OR REPLACE TRIGGER tr_C_JianDingRiQi_Latest_upd AFTER UPDATE OF BianHao, SBBH, JianDingRiQi ON C_JianDingRiQi FOR EACH ROW EXECUTE FUNCTION c_jiandingriqi_latest();

CREATE OR REPLACE FUNCTION d_yiqishebei_latest() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP IN ('UPDATE', 'DELETE') THEN
        DELETE FROM LatestCalibration l WHERE l.SBBH = OLD.BianHao;
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') THEN
        INSERT INTO LatestCalibration (SBBH, JianDingRiQi)
            VALUES (NEW.BianHao, (SELECT c.JianDingRiQi FROM C_JianDingRiQi c WHERE c.SBBH = NEW.BianHao ORDER BY c.BianHao DESC LIMIT 1))
            ON CONFLICT (SBBH) DO UPDATE SET JianDingRiQi = EXCLUDED.JianDingRiQi;
    END IF;
    RETURN NULL;
END
$$;

CREATE OR REPLACE TRIGGER tr_D_YiQiSheBei_Latest_ins AFTER INSERT OR DELETE ON D_YiQiSheBei FOR EACH ROW EXECUTE FUNCTION d_yiqishebei_latest();

CREATE OR REPLACE TRIGGER tr_D_YiQiSheBei_Latest_upd AFTER UPDATE OF BianHao ON D_YiQiSheBei FOR EACH ROW EXECUTE FUNCTION d_yiqishebei_latest();

UPDATE schema_version SET version = 7;
