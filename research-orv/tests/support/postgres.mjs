// A fresh database in the test cluster for each test that needs one.
import pg from 'pg';

export const TEST_DATABASE_URL = process.env.TAVRO_ORV_TEST_DATABASE_URL || '';

export async function freshDatabase(name) {
  const admin = new pg.Client({ connectionString: TEST_DATABASE_URL });
  await admin.connect();
  const db = `${name}_${process.pid}_${Date.now()}`.toLowerCase().replace(/[^a-z0-9_]/g, '_');
  try {
    await admin.query(`CREATE DATABASE ${db}`);
  } finally {
    await admin.end();
  }
  const url = new URL(TEST_DATABASE_URL);
  url.pathname = `/${db}`;
  return url.toString();
}
